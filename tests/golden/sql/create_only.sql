 DROP TABLE "Sales_2024 Q1";
 CREATE TABLE "Sales_2024 Q1" (
Name                             Character(21), 
Amount                           Numeric(7,2), 
Day                              Date, 
"select"                         Character(1), 
"Größe"                          Numeric(3), 
name1                            Character(2), 
"No._1"                          Character(1), 
Stamp                            TimeStamp, 
Flag                             Boolean, 
Note                             Character(299), 
A_column_name_of_exactly_forty_character   Character(2));
