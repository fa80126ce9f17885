/*
 * Offers one page for text, CSV and SQL output, and converts when it is finished. Activate loads
 * the settings into the controls and shows those that suit the format, while connections made in
 * the constructor keep dependent controls in step. validatePage writes the controls back to the
 * settings and then starts the conversion. ShowCommandLine reads the same controls but stores just
 * a few of them, passing the page's options on in a TextPageLine.
 */
#include "wizard/text_options_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <string>

#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "platform/utf8.h"
#include "wizard/command_line_choices.h"
#include "wizard/progress_widget.h"
#include "wizard/tabrix_wizard.h"

namespace tabrix {

namespace {

// Applies to the text of the delimiter list, typed or chosen. The longest listed word, "space",
// just fits.
constexpr std::size_t kMaxDelimiterChars = 5;
// Must equal the number of names given to dialect_, since Activate checks the stored index against
// it.
constexpr int kDialects = 5;

QCheckBox* Check(const QString& text, const char* name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    return box;
}

QComboBox* List(const char* name, const QStringList& items) {
    auto* list = new QComboBox;
    list->setObjectName(QLatin1String(name));
    list->addItems(items);
    return list;
}

// The order matters, because settings.lastDelimiter holds an index into this list. The text is
// stored as it stands, so the last two entries reach settings.delimiter as the words "tab" and
// "space".
const QStringList& Delimiters() {
    static const QStringList delimiters = {",", ";", ":", "|", "tab", "space"};
    return delimiters;
}

}  // namespace

TextOptionsPage::TextOptionsPage(QWidget* parent) : WizardPage(parent) {
    setTitle(tr("Options"));
    setSubTitle(tr("Choose how the lines and fields of the text, CSV or SQL output are written."));

    allQuotes_ = Check(tr("&All fields in quotes"), "c104");
    single_ = new QRadioButton(tr("&Single"));
    single_->setObjectName(QStringLiteral("c105"));
    double_ = new QRadioButton(tr("&Double"));
    double_->setObjectName(QStringLiteral("c106"));
    delimiter_ = List("c108", Delimiters());
    // Lets the user type a delimiter of their own. NoInsert keeps Enter from adding it to the
    // list, so the stored indexes keep their meaning.
    delimiter_->setEditable(true);
    delimiter_->setInsertPolicy(QComboBox::NoInsert);
    rowDelimiter_ = List("c102", {"CRLF", "LF"});
    fieldNames_ = Check(tr("Export field &names"), "c109");
    fixedWidth_ = Check(tr("F&ixed Width"), "c111");
    utf8_ = Check(tr("&UTF-8"), "c112");
    decimalLabel_ = new QLabel(tr("D&ecimal delimiter:"));
    decimalLabel_->setObjectName(QStringLiteral("c116"));
    decimal_ = List("c117", {".", ","});
    decimalLabel_->setBuddy(decimal_);
    dialectLabel_ = new QLabel(tr("SQL dia&lect:"));
    dialectLabel_->setObjectName(QStringLiteral("c304"));
    dialect_ = List("c110", {"Ansi", "Oracle", "MySQL", "MS SQL", "PostgreSQL"});
    dialectLabel_->setBuddy(dialect_);
    go_ = Check(tr("Add '&Go' per"), "c113");
    go_->setToolTip(tr("A GO line after this many INSERT statements"));
    goEvery_ = new QSpinBox;
    goEvery_->setObjectName(QStringLiteral("c114"));
    // A GO line after every 0 statements has no meaning: at least 1.
    goEvery_->setRange(1, 999999);
    goEvery_->setValue(100);
    // Matches go_, which starts unticked; the connection below keeps the two together.
    goEvery_->setEnabled(false);
    fullInsert_ = Check(tr("Full INSERT S&tatement"), "c115");
    fullInsert_->setToolTip(tr("INSERT statements name their columns"));
    viewAfter_ = Check(tr("&View after process done"), "c202");
    commandLine_ = new QPushButton(tr("Co&mmand Line..."));
    commandLine_->setObjectName(QStringLiteral("c509"));
    commandLine_->setAutoDefault(false);
    progress_ = new ProgressWidget;
    progress_->setObjectName(QStringLiteral("c101"));

    auto* quotes = new QGroupBox(tr("Quotes"));
    auto* quoteLayout = new QVBoxLayout(quotes);
    quoteLayout->addWidget(single_);
    quoteLayout->addWidget(double_);

    auto* delimiterLabel = new QLabel(tr("&Field delimiter:"));
    delimiterLabel->setBuddy(delimiter_);
    auto* rowLabel = new QLabel(tr("&Row delimiter:"));
    rowLabel->setBuddy(rowDelimiter_);
    // The four lists share one width, measured from the longest dialect name in the current font
    // plus a margin.
    for (QComboBox* list : {delimiter_, rowDelimiter_, decimal_, dialect_})
        list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("PostgreSQL")) +
                              48);
    auto* lists = new QGridLayout;
    lists->addWidget(delimiterLabel, 0, 0);
    lists->addWidget(delimiter_, 0, 1);
    lists->addWidget(rowLabel, 1, 0);
    lists->addWidget(rowDelimiter_, 1, 1);
    lists->addWidget(decimalLabel_, 2, 0);
    lists->addWidget(decimal_, 2, 1);
    lists->addWidget(dialectLabel_, 3, 0);
    lists->addWidget(dialect_, 3, 1);

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(allQuotes_);
    boxes->addWidget(fieldNames_);
    boxes->addWidget(fixedWidth_);
    boxes->addWidget(utf8_);
    auto* goRow = new QHBoxLayout;
    goRow->addWidget(go_);
    goRow->addWidget(goEvery_);
    goRow->addStretch(1);
    boxes->addLayout(goRow);
    boxes->addWidget(fullInsert_);

    auto* top = new QHBoxLayout;
    top->addLayout(boxes);
    top->addSpacing(24);
    top->addLayout(lists);
    top->addSpacing(24);
    top->addWidget(quotes, 0, Qt::AlignTop);
    top->setAlignment(boxes, Qt::AlignTop);
    top->setAlignment(lists, Qt::AlignTop);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(viewAfter_);
    bottom->addStretch(1);
    bottom->addWidget(commandLine_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch(1);
    layout->addLayout(bottom);
    layout->addWidget(progress_);

    connect(commandLine_, &QPushButton::clicked, this, &TextOptionsPage::ShowCommandLine);
    // Fixed width and a field delimiter exclude each other, so ticking the box disables the list.
    connect(fixedWidth_, &QCheckBox::toggled, delimiter_, &QWidget::setDisabled);
    connect(go_, &QCheckBox::toggled, goEvery_, &QWidget::setEnabled);
    // Quoting all fields needs a quote character, so ticking the box picks double. The user can
    // still switch to single, and unticking leaves the quotes as they are.
    connect(allQuotes_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            double_->setChecked(true);
    });
}

void TextOptionsPage::Activate() {
    const bool sql = settings.outputFormat == kFormatSql;
    // The row and decimal delimiters are not restored from the settings: each visit starts with
    // CRLF and a point.
    rowDelimiter_->setCurrentIndex(0);
    // Refilling the list also drops a delimiter typed on an earlier visit.
    delimiter_->clear();
    delimiter_->addItems(Delimiters());
    decimal_->setCurrentIndex(0);
    // Neither quote until the settings choose one.
    single_->setAutoExclusive(false);
    double_->setAutoExclusive(false);
    // A checked button that is auto-exclusive does not let itself be unchecked, so exclusivity is
    // off while both are cleared.
    single_->setChecked(false);
    double_->setChecked(false);
    single_->setAutoExclusive(true);
    double_->setAutoExclusive(true);
    allQuotes_->setChecked(settings.allQuotes != 0);
    fieldNames_->setChecked(settings.writeHeader != 0);

    go_->setVisible(sql);
    goEvery_->setVisible(sql);
    fullInsert_->setVisible(sql);
    dialect_->setVisible(sql);
    dialectLabel_->setVisible(sql);
    fixedWidth_->setVisible(!sql);
    utf8_->setVisible(!sql);
    delimiter_->setEnabled(!sql);
    decimal_->setEnabled(!sql);
    if (sql) {
        fullInsert_->setChecked(settings.insertWithColumns != 0);
        // An index outside the list, such as 7, falls back to 0, the first dialect.
        dialect_->setCurrentIndex(
            settings.sqlDialect >= 0 && settings.sqlDialect < kDialects ? settings.sqlDialect : 0);
        // One box serves two purposes, CREATE TABLE for SQL and the line of field names otherwise;
        // both are stored in writeHeader.
        fieldNames_->setText(tr("&CREATE TABLE"));
        // Has to come after allQuotes_ is set, whose handler may just have picked double. SQL
        // starts with single quotes.
        single_->setChecked(true);
    } else {
        fieldNames_->setText(tr("Export field &names"));
        fixedWidth_->setChecked(settings.fixedWidth != 0);
        // The line that enabled the list for non-SQL output ignores fixed width, and the box sends
        // no signal when its state has not changed, so the list is set again here.
        delimiter_->setEnabled(!fixedWidth_->isChecked());
        // The handler of allQuotes_ is not enough: a box that was already ticked sends no signal,
        // and both quotes were cleared above.
        if (settings.allQuotes)
            double_->setChecked(true);
        utf8_->setChecked(settings.utf8 != 0);
        // The stored index is -1 after a delimiter typed by hand, and the list then starts at the
        // comma.
        delimiter_->setCurrentIndex(settings.lastDelimiter >= 0 &&
                                            settings.lastDelimiter < delimiter_->count()
                                        ? settings.lastDelimiter
                                        : 0);
    }
    viewAfter_->setChecked(settings.openAfter && !settings.folderMode);
    progress_->Clear();
}

void TextOptionsPage::ShowCommandLine() {
    const bool sql = settings.outputFormat == kFormatSql;
    // Stored at once, so that Cancel in the dialog keeps them: the header line, the dialect,
    // the delimiter.
    settings.writeHeader = fieldNames_->isChecked() ? 1 : 0;
    if (sql) {
        settings.sqlDialect = dialect_->currentIndex();
    } else {
        std::string delimiter = delimiter_->currentText().toStdString();
        CutToChars(delimiter, kMaxDelimiterChars);
        settings.delimiter = delimiter;
    }
    CommandLineChoices choices = CurrentCommandLineChoices(Wizard()->Choices());
    choices.writeHeader = fieldNames_->isChecked();
    choices.openAfter = viewAfter_->isChecked();
    // The SQL page hides the box and leaves the setting as it is.
    choices.utf8 = sql ? settings.utf8 != 0 : utf8_->isChecked();
    TextPageLine page;
    page.fixedWidth = !sql && fixedWidth_->isChecked();
    // For SQL this is the delimiter already in the settings, since the branch above stores a new
    // one for the other formats alone.
    page.delimiter = settings.delimiter;
    page.allQuotes = allQuotes_->isChecked();
    // 0 means no quote character, when neither button is chosen.
    page.quote = single_->isChecked() ? '\'' : double_->isChecked() ? '"' : 0;
    page.lineFeed = rowDelimiter_->currentIndex() == 1;
    const QString decimal = decimal_->currentText();
    // at(0) needs at least one character, so an empty text is taken as a point.
    page.decimal = decimal.isEmpty() ? '.' : decimal.at(0).toLatin1();
    page.dialect = sql ? dialect_->currentIndex() : 0;
    page.go = sql && go_->isChecked();
    page.goEvery = goEvery_->value();
    page.fullInsert = sql && fullInsert_->isChecked();
    CommandLine line = BuildCommandLine(choices);
    AddTextPageOptions(line, choices, page);
    Wizard()->ShowCommandLine(this, line);
}

bool TextOptionsPage::validatePage() {
    const bool sql = settings.outputFormat == kFormatSql;
    settings.allQuotes = allQuotes_->isChecked() ? 1 : 0;
    settings.openAfter = viewAfter_->isChecked() ? 1 : 0;
    settings.fixedWidth = !sql && fixedWidth_->isChecked() ? 1 : 0;
    // A box the page does not show leaves its lasting setting alone.
    if (!sql)
        settings.utf8 = utf8_->isChecked() ? 1 : 0;
    settings.writeGo = sql && go_->isChecked() ? 1 : 0;
    // Without GO lines the earlier count stays in the settings.
    if (settings.writeGo)
        settings.goEvery = goEvery_->value();
    // Stays 0 when neither button is chosen, which means no quotes.
    settings.quoteChar = 0;
    if (single_->isChecked())
        settings.quoteChar = '\'';
    else if (double_->isChecked())
        settings.quoteChar = '"';
    // Index 1 is LF and index 0 CRLF, in the order the list was filled.
    settings.lineEnd = rowDelimiter_->currentIndex() == 1 ? "\n" : "\r\n";
    std::string delimiter = delimiter_->currentText().toStdString();
    // Cut here as well, because the text can change after the Command Line dialog was used. Seven
    // typed characters come down to five.
    CutToChars(delimiter, kMaxDelimiterChars);
    settings.delimiter = delimiter;
    const QString decimal = decimal_->currentText();
    settings.decimalSeparator = decimal.isEmpty() ? '.' : decimal.at(0).toLatin1();
    settings.writeHeader = fieldNames_->isChecked() ? 1 : 0;
    if (sql) {
        settings.sqlDialect = dialect_->currentIndex();
        settings.insertWithColumns = fullInsert_->isChecked() ? 1 : 0;
    } else {
        // The position in the list, 2 for ":", or -1 for a typed delimiter that is not listed.
        // Activate relies on this when the page is shown again.
        settings.lastDelimiter = delimiter_->findText(delimiter_->currentText());
    }
    // Comes last, since the conversion works from the settings stored above. The result is not
    // needed here: the wizard records a failure, and the page lets Finish go on either way.
    Wizard()->Convert(FinishingPage::kOptionsPage, progress_);
    return true;
}

}  // namespace tabrix
