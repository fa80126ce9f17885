#include "wizard/command_line_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "wizard/wizard_dialogs.h"

namespace tabrix {

CommandLineDialog::CommandLineDialog(WizardDialogs& dialogs, const CommandLine& line,
                                     const QString& proposedScript, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), line_(line), proposedScript_(proposedScript) {
    setObjectName(QStringLiteral("CommandLineDialog"));
    setWindowTitle(tr("Command Line"));

    edit_ = new QLineEdit(QString::fromStdString(ShownCommandLine(line_.arguments)));
    edit_->setObjectName(QStringLiteral("c101"));
    edit_->setReadOnly(true);
    edit_->setCursorPosition(0);
    // As wide as the line, within 60 and 120 characters; a longer line scrolls.
    const int character = edit_->fontMetrics().averageCharWidth();
    const int lineWidth = edit_->fontMetrics().horizontalAdvance(edit_->text()) + 2 * character;
    edit_->setMinimumWidth(std::clamp(lineWidth, 60 * character, 120 * character));

    QStringList gapTexts;
    for (const CommandLineGap gap : line_.gaps)
        gapTexts.append(QStringLiteral("\u2022 ") + GapText(gap));
    gaps_ = new QLabel(tr("This command line converts differently:") + QStringLiteral("\n") +
                       gapTexts.join(QStringLiteral("\n")));
    gaps_->setObjectName(QStringLiteral("c104"));
    gaps_->setWordWrap(true);
    gaps_->setVisible(!line_.gaps.empty());

    save_ = new QPushButton(tr("&Save as .sh file"));
    save_->setObjectName(QStringLiteral("c103"));
    close_ = new QPushButton(tr("&Close"));
    close_->setObjectName(QStringLiteral("c2"));
    // Close is the default button; Save, which has the focus, takes Enter while it has it.
    close_->setDefault(true);
    save_->setAutoDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(gaps_);
    layout->addLayout(buttons);

    connect(save_, &QPushButton::clicked, this, &CommandLineDialog::SaveScript);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    save_->setFocus();
}

QString CommandLineDialog::GapText(CommandLineGap gap) {
    switch (gap) {
        case CommandLineGap::kSourceName:
            return tr("The command line takes only workbooks whose names contain \".xls\".");
        case CommandLineGap::kOutputExtension:
            return tr("The extension of the output file does not name the chosen output type.");
        case CommandLineGap::kHeaderRow:
            return tr("The command line reads the header from the first row.");
        case CommandLineGap::kHeaderLine:
            return tr("The command line writes the header line.");
        case CommandLineGap::kSheetOutputs:
            return tr("The command line names the output of each sheet after the sheet.");
        case CommandLineGap::kColumnNames:
            return tr("Some column names cannot be given on the command line.");
        case CommandLineGap::kSortColumn:
            return tr("Another column has the name of the sort column.");
        case CommandLineGap::kFilter:
            return tr("Some filter conditions cannot be given on the command line.");
        case CommandLineGap::kDelimiter:
            return tr("The command line takes a delimiter of one character only.");
        case CommandLineGap::kQuote:
            return tr("An SQL script of the command line quotes its texts.");
        case CommandLineGap::kMeasurement:
            return tr(
                "The command line measures the columns as it opens the sheet; here they "
                "were measured again (after a tab or header change), so their types or "
                "widths differ.");
    }
    return QString();
}

void CommandLineDialog::SaveScript() {
    const std::optional<QString> chosen = dialogs_.SaveScript(this, proposedScript_);
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    if (!QFileInfo(path).fileName().endsWith(QLatin1String(".sh"), Qt::CaseInsensitive)) {
        path += QLatin1String(".sh");
        // The Save dialog asked about the name without ".sh"; the file written is this one.
        if (QFileInfo::exists(path) &&
            !dialogs_.Ask(this, tr("%1 already exists.\nDo you want to replace it?").arg(path)))
            return;
    }
    std::string error;
    if (!WriteScriptFile(path.toStdString(), ShellScript(line_.arguments), &error))
        dialogs_.Inform(this,
                        tr("Cannot save %1: %2").arg(path, QString::fromLocal8Bit(error.c_str())));
}

QString ProposedScriptName(const QString& output, bool outputIsFolder) {
    if (output.isEmpty())
        return QStringLiteral("tbrx.sh");
    if (outputIsFolder)
        return QDir(output).filePath(QStringLiteral("tbrx.sh"));
    const QFileInfo info(output);
    const QString name =
        info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(name + QStringLiteral(".sh"));
}

}  // namespace tabrix
