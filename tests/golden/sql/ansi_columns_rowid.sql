 DROP TABLE "Sales_2024 Q1";
 CREATE TABLE "Sales_2024 Q1" (
ROWID                            Integer, 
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
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(1,'O''Brien','3.14','2024-03-05','a','1','n1','p','2024-03-05 13:45:07',TRUE,'short','f1');
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(2,'''); DROP TABLE x; --','2.5','1999-12-31','b','22','n2','q','1965-01-02 03:04:05',FALSE,'It''s a memo: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx "end"','f2');
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(3,'say "hi" \ back\slash','-1',null,'c','333','n3','r',null,TRUE,'','f3');
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(4,'semi;colon, comma','1234.5','1900-03-01','d','-4','n4','s','2000-02-29 23:59:59',null,'n','f4');
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(5,'line break  end','0.01','2000-02-29','e',null,'n5','t','2024-12-31 00:00:01',FALSE,'o','f5');
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(6,'Café € Größe ?mega',null,'2024-01-01','f','0','n6','u','2024-01-01 12:00:00',TRUE,'p','f6');
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(7,'  padded  ','-0.25','2010-10-10','g','7','n7','v','2010-10-10 10:10:10',FALSE,'q','f7');
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(8,'trailing\','100','2020-06-01','h','8','n8','w','2020-06-01 06:01:00',TRUE,'r','f8');
insert into "Sales_2024 Q1" (ROWID,Name,Amount,Day,"select","Größe",name1,"No._1",Stamp,Flag,Note,A_column_name_of_exactly_forty_character) values(9,'','7','2021-07-04','i','9','n9','x','2021-07-04 07:04:00',FALSE,'s','f9');
