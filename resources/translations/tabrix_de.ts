<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>The help page is not installed.</source>
        <translation>Die Hilfeseite ist nicht installiert.</translation>
    </message>
    <message>
        <source>Cannot open the help page %1.</source>
        <translation>Die Hilfeseite %1 lässt sich nicht öffnen.</translation>
    </message>
</context>
<context>
    <name>tabrix</name>
    <message>
        <source>Excel files (*.xls *.xlsx *.xlsm)</source>
        <translation>Excel-Dateien (*.xls *.xlsx *.xlsm)</translation>
    </message>
    <message>
        <source>Choose a folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Shell scripts (*.sh)</source>
        <translation>Shell-Skripte (*.sh)</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>dBase III files (*.dbf)</source>
        <translation>dBase-III-Dateien (*.dbf)</translation>
    </message>
    <message>
        <source>dBase IV files (*.dbf)</source>
        <translation>dBase-IV-Dateien (*.dbf)</translation>
    </message>
    <message>
        <source>Visual Foxpro (*.dbf)</source>
        <translation>Visual FoxPro (*.dbf)</translation>
    </message>
    <message>
        <source>dBase Level 7 (*.dbf)</source>
        <translation>dBase Level 7 (*.dbf)</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>HTML Documents (*.htm)</source>
        <translation>HTML-Dokumente (*.htm)</translation>
    </message>
    <message>
        <source>Clipper, Foxpro files (*.prg)</source>
        <translation>Clipper-/FoxPro-Dateien (*.prg)</translation>
    </message>
    <message>
        <source>XML files (*.xml)</source>
        <translation>XML-Dateien (*.xml)</translation>
    </message>
    <message>
        <source>Excel files (*.xls)</source>
        <translation>Excel-Dateien (*.xls)</translation>
    </message>
    <message>
        <source>Excel 2007-2024 files (*.xlsx)</source>
        <translation>Excel-2007–2024-Dateien (*.xlsx)</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>SQL files (*.sql)</source>
        <translation>SQL-Dateien (*.sql)</translation>
    </message>
    <message>
        <source>RTF files (*.rtf)</source>
        <translation>RTF-Dateien (*.rtf)</translation>
    </message>
    <message>
        <source>TSV files (*.tsv)</source>
        <translation>TSV-Dateien (*.tsv)</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
</context>
<context>
    <name>tabrix::ColumnsDialog</name>
    <message>
        <source>Template files (*.tc)</source>
        <translation>Vorlagendateien (*.tc)</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>&amp;Unselect All</source>
        <translation>Alle ab&amp;wählen</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Bearbeiten...</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Fields %1</source>
        <translation>Felder: %1</translation>
    </message>
    <message>
        <source>Field %1/%2</source>
        <translation>Feld %1/%2</translation>
    </message>
</context>
<context>
    <name>tabrix::CommandLineDialog</name>
    <message>
        <source>Command Line</source>
        <translation>Befehlszeile</translation>
    </message>
    <message>
        <source>This command line converts differently:</source>
        <translation>Diese Befehlszeile konvertiert anders:</translation>
    </message>
    <message>
        <source>&amp;Save as .sh file</source>
        <translation>Als .sh-Datei &amp;speichern</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>The command line takes only workbooks whose names contain &quot;.xls&quot;.</source>
        <translation>Die Befehlszeile akzeptiert nur Arbeitsmappen, deren Name „.xls“ enthält.</translation>
    </message>
    <message>
        <source>The extension of the output file does not name the chosen output type.</source>
        <translation>Die Endung der Ausgabedatei passt nicht zum gewählten Ausgabetyp.</translation>
    </message>
    <message>
        <source>The command line reads the header from the first row.</source>
        <translation>Die Befehlszeile liest die Kopfzeile aus der ersten Zeile.</translation>
    </message>
    <message>
        <source>The command line writes the header line.</source>
        <translation>Die Befehlszeile schreibt die Feldnamen als erste Zeile.</translation>
    </message>
    <message>
        <source>The command line names the output of each sheet after the sheet.</source>
        <translation>Die Befehlszeile benennt die Ausgabe jedes Tabellenblatts nach dem Blatt.</translation>
    </message>
    <message>
        <source>Some column names cannot be given on the command line.</source>
        <translation>Manche Spaltennamen lassen sich auf der Befehlszeile nicht angeben.</translation>
    </message>
    <message>
        <source>Another column has the name of the sort column.</source>
        <translation>Eine andere Spalte trägt den Namen der Sortierspalte.</translation>
    </message>
    <message>
        <source>Some filter conditions cannot be given on the command line.</source>
        <translation>Manche Filterbedingungen lassen sich auf der Befehlszeile nicht angeben.</translation>
    </message>
    <message>
        <source>The command line takes a delimiter of one character only.</source>
        <translation>Die Befehlszeile akzeptiert nur Trennzeichen aus einem einzigen Zeichen.</translation>
    </message>
    <message>
        <source>An SQL script of the command line quotes its texts.</source>
        <translation>Ein SQL-Skript der Befehlszeile setzt Texte immer in Anführungszeichen.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1 kann nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The command line measures the columns as it opens the sheet; here they were measured again (after a tab or header change), so their types or widths differ.</source>
        <translation>Die Befehlszeile misst die Spalten beim Öffnen des Tabellenblatts; hier wurden sie erneut gemessen (nach einem Wechsel des Blatts oder der Kopfzeile), daher weichen Typen oder Breiten ab.</translation>
    </message>
</context>
<context>
    <name>tabrix::FieldDialog</name>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Dec</source>
        <translation>Dez.</translation>
    </message>
</context>
<context>
    <name>tabrix::FilePage</name>
    <message>
        <source>Welcome to Tabrix</source>
        <translation>Willkommen bei Tabrix</translation>
    </message>
    <message>
        <source>This wizard converts an Excel workbook (.xls, .xlsx, .xlsm), or every workbook in a folder, into a dBase table, a text or CSV file, an SQL script, an HTML, XML, JSON or RTF document, or a new workbook.

Choose what to convert and where to write it, then click Next.</source>
        <translation>Dieser Assistent konvertiert eine Excel-Arbeitsmappe (.xls, .xlsx, .xlsm) oder alle Arbeitsmappen eines Ordners in eine dBase-Tabelle, eine Text- oder CSV-Datei, ein SQL-Skript, ein HTML-, XML-, JSON- oder RTF-Dokument oder eine neue Arbeitsmappe.

Wählen Sie, was konvertiert und wohin es geschrieben werden soll, und klicken Sie dann auf „Weiter“.</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Select &amp;folder...</source>
        <translation>&amp;Ordner wählen...</translation>
    </message>
    <message>
        <source>Select source folder for batch conversion</source>
        <translation>Quellordner für die Stapelkonvertierung wählen</translation>
    </message>
    <message>
        <source>C&amp;lear history</source>
        <translation>Verlauf &amp;löschen</translation>
    </message>
    <message>
        <source>B&amp;rowse...</source>
        <translation>Durch&amp;suchen...</translation>
    </message>
    <message>
        <source>Select fol&amp;der...</source>
        <translation>Ordn&amp;er wählen...</translation>
    </message>
    <message>
        <source>Select output folder for batch conversion</source>
        <translation>Ausgabeordner für die Stapelkonvertierung wählen</translation>
    </message>
    <message>
        <source>&amp;Export to:</source>
        <translation>Ex&amp;portieren als:</translation>
    </message>
    <message>
        <source>&amp;Keep date</source>
        <translation>Datum &amp;beibehalten</translation>
    </message>
    <message>
        <source>Give the outputs the modification time of their source</source>
        <translation>Die Ausgabedateien erhalten das Änderungsdatum ihrer Quelle</translation>
    </message>
    <message>
        <source>&amp;Source file:</source>
        <translation>&amp;Quelldatei:</translation>
    </message>
    <message>
        <source>&amp;Output file:</source>
        <translation>&amp;Ausgabedatei:</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Would you like to clear history list?</source>
        <translation>Möchten Sie den Verlauf löschen?</translation>
    </message>
    <message>
        <source>Please select the output folder</source>
        <translation>Bitte wählen Sie den Ausgabeordner.</translation>
    </message>
    <message>
        <source>Please select the source folder</source>
        <translation>Bitte wählen Sie den Quellordner.</translation>
    </message>
    <message>
        <source>No xls files in folder %1</source>
        <translation>Im Ordner %1 gibt es keine xls-Dateien.</translation>
    </message>
    <message>
        <source>Please select the .xls file</source>
        <translation>Bitte wählen Sie die .xls-Datei.</translation>
    </message>
    <message>
        <source>Please select output type</source>
        <translation>Bitte wählen Sie den Ausgabetyp.</translation>
    </message>
    <message>
        <source>Please select output file</source>
        <translation>Bitte wählen Sie die Ausgabedatei.</translation>
    </message>
</context>
<context>
    <name>tabrix::FilterDialog</name>
    <message>
        <source>Filter files (*.flt)</source>
        <translation>Filterdateien (*.flt)</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save Filter...</source>
        <translation>Filter speichern...</translation>
    </message>
    <message>
        <source>Load Filter...</source>
        <translation>Filter laden...</translation>
    </message>
</context>
<context>
    <name>tabrix::HtmlOptionsPage</name>
    <message>
        <source>HTML options</source>
        <translation>HTML-Optionen</translation>
    </message>
    <message>
        <source>Choose how the HTML document shows the rows.</source>
        <translation>Wählen Sie, wie das HTML-Dokument die Zeilen zeigt.</translation>
    </message>
    <message>
        <source>&amp;Table</source>
        <translation>&amp;Tabelle</translation>
    </message>
    <message>
        <source>&amp;Form</source>
        <translation>&amp;Formular</translation>
    </message>
    <message>
        <source>&amp;Save record number as first column of the table</source>
        <translation>Datensatz&amp;nummer als erste Spalte der Tabelle</translation>
    </message>
    <message>
        <source>&amp;Maximum records on one page:</source>
        <translation>&amp;Maximale Anzahl Datensätze pro Seite:</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>&amp;View the output when the export is done</source>
        <translation>Ergebnis &amp;anzeigen</translation>
    </message>
    <message>
        <source>&amp;Print out when export done</source>
        <translation>Nach dem Export &amp;drucken</translation>
    </message>
    <message>
        <source>Printing is not available in this version</source>
        <translation>Drucken ist in dieser Version nicht verfügbar</translation>
    </message>
    <message>
        <source>Co&amp;mmand Line...</source>
        <translation>&amp;Befehlszeile...</translation>
    </message>
    <message>
        <source>Rows as</source>
        <translation>Zeilen als</translation>
    </message>
    <message>
        <source>T&amp;itle:</source>
        <translation>T&amp;itel:</translation>
    </message>
    <message>
        <source>&amp;Border width:</source>
        <translation>&amp;Rahmenbreite:</translation>
    </message>
    <message>
        <source>Te&amp;xt colour:</source>
        <translation>Te&amp;xtfarbe:</translation>
    </message>
    <message>
        <source>Bac&amp;kground:</source>
        <translation>Hinter&amp;grund:</translation>
    </message>
</context>
<context>
    <name>tabrix::PreviewModel</name>
    <message>
        <source>Source file</source>
        <translation>Quelldatei</translation>
    </message>
</context>
<context>
    <name>tabrix::SheetPage</name>
    <message>
        <source>Common options</source>
        <translation>Allgemeine Optionen</translation>
    </message>
    <message>
        <source>Preview the sheet and choose the rows and columns to convert.</source>
        <translation>Sehen Sie das Tabellenblatt an und wählen Sie die Zeilen und Spalten, die konvertiert werden.</translation>
    </message>
    <message>
        <source>C&amp;olumns...</source>
        <translation>&amp;Spalten...</translation>
    </message>
    <message>
        <source>&amp;Filter...</source>
        <translation>&amp;Filter...</translation>
    </message>
    <message>
        <source>Co&amp;mmand Line...</source>
        <translation>&amp;Befehlszeile...</translation>
    </message>
    <message>
        <source>Sort &amp;by</source>
        <translation>S&amp;ortieren nach</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Aufsteigend</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Absteigend</translation>
    </message>
    <message>
        <source>Skip &amp;duplicates</source>
        <translation>&amp;Doppelte Zeilen überspringen</translation>
    </message>
    <message>
        <source>Skip &amp;empty rows</source>
        <translation>&amp;Leere Zeilen überspringen</translation>
    </message>
    <message>
        <source>Convert only this s&amp;heet</source>
        <translation>Nur dieses &amp;Tabellenblatt konvertieren</translation>
    </message>
    <message>
        <source>Header in &amp;row</source>
        <translation>&amp;Kopfzeile in Zeile</translation>
    </message>
    <message>
        <source>&amp;View after conversion</source>
        <translation>Ergebnis &amp;anzeigen</translation>
    </message>
    <message>
        <source>Roo&amp;t tag:</source>
        <translation>Wurzel-Ta&amp;g:</translation>
    </message>
    <message>
        <source>Re&amp;cord tag:</source>
        <translation>Dat&amp;ensatz-Tag:</translation>
    </message>
    <message>
        <source>&amp;XML-based</source>
        <translation>&amp;XML-basiert</translation>
    </message>
    <message>
        <source>Write the .xls output as an XML spreadsheet</source>
        <translation>Die .xls-Ausgabe als XML-Tabelle schreiben</translation>
    </message>
    <message>
        <source>&amp;Write Header</source>
        <translation>Kopfzeile sch&amp;reiben</translation>
    </message>
    <message>
        <source>Sheet to Wor&amp;kbook</source>
        <translation>Blatt je &amp;Mappe</translation>
    </message>
    <message>
        <source>Write each sheet into a workbook of its own</source>
        <translation>Jedes Tabellenblatt in eine eigene Arbeitsmappe schreiben</translation>
    </message>
    <message>
        <source>Conversion done</source>
        <translation>Konvertierung abgeschlossen</translation>
    </message>
</context>
<context>
    <name>tabrix::TabrixWizard</name>
    <message>
        <source>&lt; &amp;Back</source>
        <translation>&lt; &amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Weiter &gt;</translation>
    </message>
    <message>
        <source>&amp;Finish</source>
        <translation>Fertig stellen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>tabrix::TextOptionsPage</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Choose how the lines and fields of the text, CSV or SQL output are written.</source>
        <translation>Wählen Sie, wie die Zeilen und Felder der Text-, CSV- oder SQL-Ausgabe geschrieben werden.</translation>
    </message>
    <message>
        <source>&amp;All fields in quotes</source>
        <translation>&amp;Alle Felder in Anführungszeichen</translation>
    </message>
    <message>
        <source>&amp;Single</source>
        <translation>&amp;Einfach</translation>
    </message>
    <message>
        <source>&amp;Double</source>
        <translation>&amp;Doppelt</translation>
    </message>
    <message>
        <source>Export field &amp;names</source>
        <translation>&amp;Feldnamen exportieren</translation>
    </message>
    <message>
        <source>F&amp;ixed Width</source>
        <translation>Feste Brei&amp;te</translation>
    </message>
    <message>
        <source>&amp;UTF-8</source>
        <translation>&amp;UTF-8</translation>
    </message>
    <message>
        <source>D&amp;ecimal delimiter:</source>
        <translation>Dezimaltre&amp;nnzeichen:</translation>
    </message>
    <message>
        <source>SQL dia&amp;lect:</source>
        <translation>S&amp;QL-Dialekt:</translation>
    </message>
    <message>
        <source>Add &apos;&amp;Go&apos; per</source>
        <translation>&apos;&amp;GO&apos; nach je</translation>
    </message>
    <message>
        <source>A GO line after this many INSERT statements</source>
        <translation>Eine GO-Zeile nach jeweils so vielen INSERT-Anweisungen</translation>
    </message>
    <message>
        <source>Full INSERT S&amp;tatement</source>
        <translation>&amp;Vollständige INSERT-Anweisung</translation>
    </message>
    <message>
        <source>INSERT statements name their columns</source>
        <translation>INSERT-Anweisungen nennen ihre Spalten</translation>
    </message>
    <message>
        <source>&amp;View after process done</source>
        <translation>Ergebn&amp;is anzeigen</translation>
    </message>
    <message>
        <source>Co&amp;mmand Line...</source>
        <translation>&amp;Befehlszeile...</translation>
    </message>
    <message>
        <source>Quotes</source>
        <translation>Anführungszeichen</translation>
    </message>
    <message>
        <source>&amp;Field delimiter:</source>
        <translation>Fe&amp;ldtrenner:</translation>
    </message>
    <message>
        <source>&amp;Row delimiter:</source>
        <translation>Zeilent&amp;renner:</translation>
    </message>
    <message>
        <source>&amp;CREATE TABLE</source>
        <translation>&amp;CREATE TABLE</translation>
    </message>
</context>
<context>
    <name>tabrix::TypeNames</name>
    <message>
        <source>Character</source>
        <translation>Zeichen</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>Numerisch</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Logical</source>
        <translation>Logisch</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Währung</translation>
    </message>
    <message>
        <source>Float</source>
        <translation>Gleitkomma</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Double</translation>
    </message>
    <message>
        <source>Integer</source>
        <translation>Ganzzahl</translation>
    </message>
    <message>
        <source>DateTime</source>
        <translation>Datum/Zeit</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Autoincrement</source>
        <translation>Autowert</translation>
    </message>
    <message>
        <source>Timestamp</source>
        <translation>Zeitstempel</translation>
    </message>
    <message>
        <source>VARBINARY</source>
        <translation>VARBINARY</translation>
    </message>
    <message>
        <source>Varchar</source>
        <translation>Varchar</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>tabrix::UpDown</name>
    <message>
        <source>Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Nach unten</translation>
    </message>
</context>
</TS>
