#include "wizard/field_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "foundation/conversion_settings.h"
#include "foundation/output_format.h"
#include "platform/utf8.h"
#include "source/column_structure.h"
#include "source/source_table.h"
#include "wizard/type_names.h"
#include "wizard/up_down.h"

namespace tabrix {

namespace {

constexpr int kMaxWidth = 255;

QLabel* Label(const QString& text, const char* name, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QLineEdit* NumberEdit(const char* name, int digits) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6 + 12);
    return edit;
}

// The edit's number; a text that is not one reads as 0.
int NumberOf(const QLineEdit* edit) {
    bool ok = false;
    const int number = edit->text().trimmed().toInt(&ok);
    return ok ? number : 0;
}

void Mark(std::vector<std::uint8_t>& flags, std::size_t column) {
    if (column < flags.size())
        flags[column] = 1;
}

}  // namespace

int ForcedWidth(char letter, int outputFormat) {
    switch (letter) {
        case 'M':
            return outputFormat == kFormatFoxPro ? 4 : 10;
        case 'D':
            return 8;
        case 'L':
            return 1;
        default:
            return 0;
    }
}

FieldDialog::FieldDialog(int column, QWidget* parent) : QDialog(parent), column_(column) {
    setWindowTitle(tr("Edit"));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("c106"));
    name_->setMaxLength(kMaxNameChars);
    name_->setMinimumWidth(name_->fontMetrics().averageCharWidth() * 28);
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("c105"));
    type_->addItems(TypeNames::Offered());
    size_ = NumberEdit("c101", 3);
    sizeArrows_ = new UpDown(size_, 1, kMaxWidth);
    sizeArrows_->setObjectName(QStringLiteral("c102"));
    decimals_ = NumberEdit("c108", 2);
    decimalArrows_ = new UpDown(decimals_, 1, 9);
    decimalArrows_->setObjectName(QStringLiteral("c109"));

    auto* ok = new QPushButton(tr("OK"));
    ok->setObjectName(QStringLiteral("c1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("c2"));
    connect(ok, &QPushButton::clicked, this, &FieldDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FieldDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(Label(tr("Name"), "c107", name_), 0, 0);
    fields->addWidget(name_, 0, 1, 1, 3);
    fields->addWidget(Label(tr("Type"), "c104", type_), 1, 0);
    fields->addWidget(type_, 1, 1, 1, 3);
    fields->addWidget(Label(tr("Size"), "c103", size_), 2, 0);
    auto* size = new QHBoxLayout;
    size->setSpacing(2);
    size->addWidget(size_);
    size->addWidget(sizeArrows_);
    size->addStretch(1);
    fields->addLayout(size, 2, 1);
    fields->addWidget(Label(tr("Dec"), "c110", decimals_), 2, 2, Qt::AlignRight);
    auto* decimals = new QHBoxLayout;
    decimals->setSpacing(2);
    decimals->addWidget(decimals_);
    decimals->addWidget(decimalArrows_);
    decimals->addStretch(1);
    fields->addLayout(decimals, 2, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    const SourceTable* table = CurrentSourceTable();
    const auto c = static_cast<std::size_t>(column_);
    if (!table || column_ < 0 || c >= table->types.size())
        return;
    const char letter = table->types[c];
    size_->setText(QString::number(table->widths[c]));
    if (letter == 'N')
        decimals_->setText(QString::number(table->decimals[c]));
    name_->setText(QString::fromStdString(ColumnName(column_)));
    const int position = TypeNames::Position(letter);
    // A letter the list does not offer shows no type, and keeps its letter unless one is
    // picked; a letter without any name shows Character.
    type_->setCurrentIndex(position < 0 ? 0 : position < type_->count() ? position : -1);
    name_->selectAll();
}

void FieldDialog::accept() {
    SourceTable* table = CurrentSourceTable();
    const auto c = static_cast<std::size_t>(column_);
    if (!table || column_ < 0 || c >= table->types.size()) {
        reject();
        return;
    }
    const char picked = TypeNames::OfferedLetter(type_->currentIndex());
    if (picked) {
        table->types[c] = picked;
        Mark(table->typeSet, c);
    }
    const char letter = table->types[c];
    if (letter == 'N') {
        table->decimals[c] = static_cast<std::uint8_t>(std::min(NumberOf(decimals_), 255));
        Mark(table->decimalsSet, c);
    }
    const int forced = ForcedWidth(letter, settings.outputFormat);
    const int width = forced != 0 ? forced : NumberOf(size_);
    // A width that no field can have (0, or more than a byte holds) is refused where it was
    // typed, so that it is corrected rather than stored cut.
    if (width == 0 || width > kMaxWidth) {
        size_->setFocus();
        size_->selectAll();
        return;
    }
    if (name_->text().isEmpty())
        return;
    std::string name = name_->text().toStdString();
    CutToChars(name, kMaxNameChars);
    if (column_ < table->sourceColumnNames.count)
        table->sourceColumnNames.SeekTo(column_)->Assign(name);
    done(kWidthResult + width);
}

}  // namespace tabrix
