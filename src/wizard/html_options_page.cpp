#include "wizard/html_options_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <string>

#include "foundation/conversion_settings.h"
#include "platform/utf8.h"
#include "source/source_table.h"
#include "wizard/color_button.h"
#include "wizard/command_line_choices.h"
#include "wizard/progress_widget.h"
#include "wizard/tabrix_wizard.h"
#include "wizard/wizard_dialogs.h"

namespace tabrix {

namespace {

constexpr std::size_t kMaxTitleChars = 254;

QCheckBox* Check(const QString& text, const char* name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    return box;
}

}  // namespace

HtmlOptionsPage::HtmlOptionsPage(QWidget* parent) : WizardPage(parent) {
    setTitle(tr("HTML options"));
    setSubTitle(tr("Choose how the HTML document shows the rows."));

    title_ = new QLineEdit;
    title_->setObjectName(QStringLiteral("c104"));
    table_ = new QRadioButton(tr("&Table"));
    table_->setObjectName(QStringLiteral("c120"));
    form_ = new QRadioButton(tr("&Form"));
    form_->setObjectName(QStringLiteral("c130"));
    numberRows_ = Check(tr("&Save record number as first column of the table"), "c140");
    paging_ = Check(tr("&Maximum records on one page:"), "c160");
    rowsPerPage_ = new QSpinBox;
    rowsPerPage_->setObjectName(QStringLiteral("c180"));
    // A page of no records would never end the document: at least 1.
    rowsPerPage_->setRange(1, 999999999);
    rowsPerPage_->setValue(50);
    border_ = new QSpinBox;
    border_->setObjectName(QStringLiteral("c150"));
    border_->setRange(0, 100);
    border_->setValue(1);
    textColor_ = new ColorButton;
    textColor_->setObjectName(QStringLiteral("c106"));
    textColor_->setAccessibleName(tr("Text colour"));
    background_ = new ColorButton;
    background_->setObjectName(QStringLiteral("c108"));
    background_->setAccessibleName(tr("Background colour"));
    viewAfter_ = Check(tr("&View the output when the export is done"), "c202");
    print_ = Check(tr("&Print out when export done"), "c190");
    print_->setEnabled(false);
    print_->setToolTip(tr("Printing is not available in this version"));
    commandLine_ = new QPushButton(tr("Co&mmand Line..."));
    commandLine_->setObjectName(QStringLiteral("c509"));
    commandLine_->setAutoDefault(false);
    progress_ = new ProgressWidget;
    progress_->setObjectName(QStringLiteral("c101"));

    auto* layoutGroup = new QGroupBox(tr("Rows as"));
    auto* layoutBox = new QHBoxLayout(layoutGroup);
    layoutBox->addWidget(table_);
    layoutBox->addWidget(form_);
    layoutBox->addStretch(1);

    auto* form = new QFormLayout;
    form->addRow(tr("T&itle:"), title_);
    auto* pagingRow = new QHBoxLayout;
    pagingRow->addWidget(paging_);
    pagingRow->addWidget(rowsPerPage_);
    pagingRow->addStretch(1);
    auto* borderRow = new QHBoxLayout;
    borderRow->addWidget(border_);
    borderRow->addStretch(1);
    auto* borderLabel = new QLabel(tr("&Border width:"));
    borderLabel->setBuddy(border_);
    form->addRow(borderLabel, borderRow);
    auto* colors = new QHBoxLayout;
    auto* textLabel = new QLabel(tr("Te&xt colour:"));
    textLabel->setBuddy(textColor_);
    auto* backgroundLabel = new QLabel(tr("Bac&kground:"));
    backgroundLabel->setBuddy(background_);
    colors->addWidget(textLabel);
    colors->addWidget(textColor_);
    colors->addSpacing(16);
    colors->addWidget(backgroundLabel);
    colors->addWidget(background_);
    colors->addStretch(1);

    auto* bottom = new QHBoxLayout;
    auto* after = new QVBoxLayout;
    after->addWidget(viewAfter_);
    after->addWidget(print_);
    bottom->addLayout(after);
    bottom->addStretch(1);
    bottom->addWidget(commandLine_, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(layoutGroup);
    layout->addWidget(numberRows_);
    layout->addLayout(pagingRow);
    layout->addLayout(colors);
    layout->addStretch(1);
    layout->addLayout(bottom);
    layout->addWidget(progress_);

    connect(textColor_, &QPushButton::clicked, this,
            [this] { ChooseColor(textColor_, &settings.htmlTextColorRgb); });
    connect(background_, &QPushButton::clicked, this,
            [this] { ChooseColor(background_, &settings.htmlBackgroundRgb); });
    connect(paging_, &QCheckBox::toggled, rowsPerPage_, &QWidget::setEnabled);
    connect(commandLine_, &QPushButton::clicked, this, &HtmlOptionsPage::ShowCommandLine);
}

void HtmlOptionsPage::Activate() {
    table_->setChecked(true);
    rowsPerPage_->setValue(50);
    rowsPerPage_->setEnabled(paging_->isChecked());
    border_->setValue(1);
    const SourceTable* table = CurrentSourceTable();
    const std::string& title = settings.folderMode || !table ? settings.sourcePath : table->path;
    title_->setText(QString::fromStdString(title));
    viewAfter_->setChecked(settings.openAfter && !settings.folderMode);
    textColor_->SetColor(ColorOfRgb(settings.htmlTextColorRgb));
    background_->SetColor(ColorOfRgb(settings.htmlBackgroundRgb));
    progress_->Clear();
}

void HtmlOptionsPage::ChooseColor(ColorButton* button, std::uint32_t* setting) {
    const std::optional<QColor> color = Wizard()->Dialogs().ChooseColor(this, button->Color());
    if (!color)
        return;
    *setting = RgbOfColor(*color);
    button->SetColor(*color);
}

void HtmlOptionsPage::ShowCommandLine() {
    // Stored at once, so that Cancel in the dialog keeps them: the paging and the title.
    if (paging_->isChecked()) {
        settings.htmlPaging = 1;
        settings.rowsPerPage = rowsPerPage_->value();
    }
    std::string title = title_->text().toStdString();
    CutToChars(title, kMaxTitleChars);
    settings.htmlTitle = title;
    CommandLineChoices choices = CurrentCommandLineChoices(Wizard()->Choices());
    choices.openAfter = viewAfter_->isChecked();
    HtmlPageLine page;
    page.paging = paging_->isChecked();
    page.rowsPerPage = rowsPerPage_->value();
    page.form = form_->isChecked();
    page.numbers = numberRows_->isChecked();
    page.title = settings.htmlTitle;
    page.textColor = settings.htmlTextColorRgb;
    page.background = settings.htmlBackgroundRgb;
    page.border = border_->value();
    CommandLine line = BuildCommandLine(choices);
    AddHtmlPageOptions(line, choices, page);
    Wizard()->ShowCommandLine(this, line);
}

bool HtmlOptionsPage::validatePage() {
    settings.openAfter = viewAfter_->isChecked() ? 1 : 0;
    settings.htmlBorder = border_->value();
    settings.htmlPaging = paging_->isChecked() ? 1 : 0;
    if (settings.htmlPaging)
        settings.rowsPerPage = rowsPerPage_->value();
    settings.htmlAsForm = form_->isChecked() ? 1 : 0;
    settings.numberRows = numberRows_->isChecked() ? 1 : 0;
    std::string title = title_->text().toStdString();
    CutToChars(title, kMaxTitleChars);
    settings.htmlTitle = title;
    Wizard()->Convert(FinishingPage::kOptionsPage, progress_);
    return true;
}

}  // namespace tabrix
