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
insert into "Sales_2024 Q1" values('O''Brien','3.14',to_date('2024-03-05','YYYY-MM-DD'),'a','1','n1','p',to_date('2024-03-05 13:45:07','YYYY-MM-DD HH24:MI:SS'),'T','short','f1');
insert into "Sales_2024 Q1" values('''); DROP TABLE x; --','2.5',to_date('1999-12-31','YYYY-MM-DD'),'b','22','n2','q',to_date('1965-01-02 03:04:05','YYYY-MM-DD HH24:MI:SS'),'F','It''s a memo: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx "end"','f2');
insert into "Sales_2024 Q1" values('say "hi" \ back\slash','-1',null,'c','333','n3','r',null,'T','','f3');
insert into "Sales_2024 Q1" values('semi;colon, comma','1234.5',to_date('1900-03-01','YYYY-MM-DD'),'d','-4','n4','s',to_date('2000-02-29 23:59:59','YYYY-MM-DD HH24:MI:SS'),null,'n','f4');
insert into "Sales_2024 Q1" values('line break  end','0.01',to_date('2000-02-29','YYYY-MM-DD'),'e',null,'n5','t',to_date('2024-12-31 00:00:01','YYYY-MM-DD HH24:MI:SS'),'F','o','f5');
insert into "Sales_2024 Q1" values('Café € Größe ?mega',null,to_date('2024-01-01','YYYY-MM-DD'),'f','0','n6','u',to_date('2024-01-01 12:00:00','YYYY-MM-DD HH24:MI:SS'),'T','p','f6');
insert into "Sales_2024 Q1" values('  padded  ','-0.25',to_date('2010-10-10','YYYY-MM-DD'),'g','7','n7','v',to_date('2010-10-10 10:10:10','YYYY-MM-DD HH24:MI:SS'),'F','q','f7');
insert into "Sales_2024 Q1" values('trailing\','100',to_date('2020-06-01','YYYY-MM-DD'),'h','8','n8','w',to_date('2020-06-01 06:01:00','YYYY-MM-DD HH24:MI:SS'),'T','r','f8');
insert into "Sales_2024 Q1" values('','7',to_date('2021-07-04','YYYY-MM-DD'),'i','9','n9','x',to_date('2021-07-04 07:04:00','YYYY-MM-DD HH24:MI:SS'),'F','s','f9');
