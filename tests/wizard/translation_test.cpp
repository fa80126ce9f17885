// The wizard's language: German from tabrix_de.qm when LANG (settings.language) is not 0, the
// built-in English when it is 0; and in German every page's mnemonics are its own.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <initializer_list>
#include <map>

#include "foundation/conversion_settings.h"
#include "registry/registry_settings.h"
#include "support/file_text.h"
#include "wizard/columns_dialog.h"
#include "wizard/command_line_dialog.h"
#include "wizard/field_dialog.h"
#include "wizard/filter_dialog.h"
#include "wizard/wizard_entry.h"
#include "wizard_test_support.h"

namespace tabrix::testing {

namespace {

// The letter after the '&' of a text ('&&' is a plain '&'), lower-cased; 0 without one.
QChar Mnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

// The texts with mnemonics in `widget` (buttons, labels with a buddy, group boxes), hidden
// ones too (which the output type shows differs).
QStringList MnemonicTexts(const QWidget* widget) {
    QStringList texts;
    for (const QAbstractButton* button : widget->findChildren<QAbstractButton*>())
        texts.append(button->text());
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (label->buddy())
            texts.append(label->text());
    for (const QGroupBox* group : widget->findChildren<QGroupBox*>())
        texts.append(group->title());
    return texts;
}

// Texts whose mnemonic another text of the list has too.
QStringList Clashes(const QStringList& texts) {
    std::map<QChar, QStringList> byLetter;
    for (const QString& text : texts)
        if (const QChar letter = Mnemonic(text); !letter.isNull())
            byLetter[letter].append(text);
    QStringList clashes;
    for (const auto& [letter, same] : byLetter)
        if (same.size() > 1)
            clashes.append(same.join(QStringLiteral(" / ")));
    return clashes;
}

}  // namespace

class TranslationTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WizardState> state;
    QTranslator wizardTexts;
    QTranslator qtTexts;

    bool German() {
        settings.language = 1;
        return InstallWizardTranslation(wizardTexts, qtTexts);
    }

  private Q_SLOTS:
    void init() { state = std::make_unique<WizardState>(); }
    void cleanup() {
        QCoreApplication::removeTranslator(&wizardTexts);
        QCoreApplication::removeTranslator(&qtTexts);
        state.reset();
        QCOMPARE(StrayWindows(nullptr), QStringList());
    }

    void aLanguageLoadsGerman() {
        QVERIFY(German());
        ShownWizard w;
        QCOMPARE(w.wizard.page(kFilePageId)->title(), QStringLiteral("Willkommen bei Tabrix"));
        QCOMPARE(w.wizard.page(kSheetPageId)->title(), QStringLiteral("Allgemeine Optionen"));
        QCOMPARE(w.wizard.buttonText(QWizard::NextButton), QStringLiteral("&Weiter >"));
        QCOMPARE(w.Find<QPushButton>(kTextOptionsPageId, "c509")->text(),
                 QStringLiteral("&Befehlszeile..."));
        // A message of a page, and a type of the Save dialog.
        w.Next();  // no source: refused with a message
        QCOMPARE(w.dialogs.messages,
                 QStringList{QStringLiteral("Bitte wählen Sie die .xls-Datei.")});
        w.Find<QPushButton>(kFilePageId, "c104")->click();
        QCOMPARE(w.dialogs.saveFilters.value(10), QStringLiteral("CSV-Dateien (*.csv)"));
        QCOMPARE(CommandLineDialog::GapText(CommandLineGap::kDelimiter),
                 QStringLiteral("Die Befehlszeile akzeptiert nur Trennzeichen aus einem einzigen "
                                "Zeichen."));
    }

    void noLanguageKeepsEnglish() {
        settings.language = 0;
        QVERIFY(!InstallWizardTranslation(wizardTexts, qtTexts));
        ShownWizard w;
        QCOMPARE(w.wizard.page(kFilePageId)->title(), QStringLiteral("Welcome to Tabrix"));
        QCOMPARE(w.wizard.page(kSheetPageId)->title(), QStringLiteral("Common options"));
        QCOMPARE(w.wizard.buttonText(QWizard::NextButton), QStringLiteral("&Next >"));
        QCOMPARE(w.Find<QPushButton>(kTextOptionsPageId, "c509")->text(),
                 QStringLiteral("Co&mmand Line..."));
    }

    // The language comes from the registry value LANG.
    void theRegistryValueLangChoosesIt() {
        WriteWhole(state->Registry(),
                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\tabrixapp]\r\n"
                   "\"LANG\"=dword:00000001\r\n");
        LoadRegistrySettings();
        QCOMPARE(settings.language, 1);
        QVERIFY(InstallWizardTranslation(wizardTexts, qtTexts));
        QCOMPARE(QCoreApplication::translate("tabrix::SheetPage", "Conversion done"),
                 QStringLiteral("Konvertierung abgeschlossen"));
    }

    // Alt and a letter reaches one control of a page, the wizard's buttons included.
    void everyPageHasItsOwnMnemonics() {
        QVERIFY(German());
        ShownWizard w;
        const QStringList buttons = {
            w.wizard.buttonText(QWizard::BackButton), w.wizard.buttonText(QWizard::NextButton),
            w.wizard.buttonText(QWizard::FinishButton), w.wizard.buttonText(QWizard::CancelButton),
            w.wizard.buttonText(QWizard::HelpButton)};
        for (const int id : w.wizard.pageIds()) {
            QStringList texts = MnemonicTexts(w.wizard.page(id)) + buttons;
            // The SQL form of "Export field names".
            if (id == kTextOptionsPageId)
                texts.append(
                    QCoreApplication::translate("tabrix::TextOptionsPage", "&CREATE TABLE"));
            QVERIFY2(Clashes(texts).isEmpty(),
                     qPrintable(QStringLiteral("page %1: ").arg(id) + Clashes(texts).join("; ")));
        }
        // The sheet page's dialogs, over a sheet with columns.
        w.SetSource(QString::fromStdString(state->Copy("wizard/columns.xlsx")));
        w.SetOutput(QString::fromStdString((state->Folder() / "items.dbf").string()));
        w.Next();
        QCOMPARE(w.wizard.currentId(), int(kSheetPageId));
        CommandLineDialog commandLine(w.dialogs, CommandLine{}, QString());
        ColumnsDialog columns(w.dialogs);
        FieldDialog field(0);
        FilterDialog filter(w.dialogs);
        for (const QDialog* dialog : std::initializer_list<const QDialog*>{
                 &commandLine, &columns, &field, &filter}) {
            const QStringList texts = MnemonicTexts(dialog);
            QVERIFY2(Clashes(texts).isEmpty(),
                     qPrintable(dialog->windowTitle() + ": " + Clashes(texts).join("; ")));
        }
    }
};

}  // namespace tabrix::testing

TABRIX_WIZARD_TEST_MAIN(tabrix::testing::TranslationTest)
#include "translation_test.moc"
