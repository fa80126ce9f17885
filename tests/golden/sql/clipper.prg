 DBCREATE ("script.dbf", {;
{"Name",                             "C",  255,  0  },; 
{"Amount",                           "C",  255,  0  },; 
{"Day",                              "C",  255,  0  },; 
{"select",                           "C",  255,  0  },; 
{"Größe",                            "C",  255,  0  },; 
{"name",                             "C",  255,  0  },; 
{"No. 1",                            "C",  255,  0  },; 
{"Stamp",                            "C",  255,  0  },; 
{"Flag",                             "C",  255,  0  },; 
{"Note",                             "C",  255,  0  },; 
{"A column name of exactly forty character",  "C",  255,  0  },; 

 })