#include "wizard/filter_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "foundation/conversion_settings.h"
#include "platform/utf8.h"
#include "selection/filter_parse.h"
#include "source/source_table.h"
#include "wizard/wizard_dialogs.h"

namespace tabrix {

namespace {

constexpr int kTop = 10;  // the first row's top and the rows' left edge
constexpr int kMaxConditionChars = 254;
constexpr int kMaxLabelWidth = 250;
constexpr int kRowsAtFirst = 12;  // rows the dialog opens with when there are more

QPushButton* Button(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QString FilterFileFilter() {
    return FilterDialog::tr("Filter files (*.flt)");
}

}  // namespace

FilterDialog::FilterDialog(WizardDialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle(tr("Filter"));
    setSizeGripEnabled(true);

    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("rows"));
    scroll_ = new QScrollBar(Qt::Vertical);
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setSingleStep(1);
    ok_ = Button(tr("OK"), "c1");
    ok_->setDefault(true);
    cancel_ = Button(tr("Cancel"), "c2");
    save_ = Button(tr("Save Filter..."), "c910");
    load_ = Button(tr("Load Filter..."), "c912");

    const SourceTable* table = CurrentSourceTable();
    const int columns = table ? table->columnCount : 0;
    const int average = std::max(1, fontMetrics().averageCharWidth());
    labelWidth_ = 11 * average;
    rowOfColumn_.fill(-1, columns);
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromStdString(::tabrix::ColumnName(c));
        if (name.isEmpty())
            continue;
        Row row;
        row.column = c;
        row.label = new QLabel(area_);
        row.label->setObjectName(QStringLiteral("c%1").arg(1000 + c));
        row.label->setText(fontMetrics().elidedText(name, Qt::ElideRight, kMaxLabelWidth));
        row.label->setToolTip(name);
        row.edit = new QLineEdit(area_);
        row.edit->setObjectName(QStringLiteral("c%1").arg(100 + 2 * c));
        row.edit->setMaxLength(kMaxConditionChars);
        row.label->setBuddy(row.edit);
        labelWidth_ = std::max(labelWidth_, fontMetrics().horizontalAdvance(row.label->text()));
        rowOfColumn_[c] = static_cast<int>(rows_.size());
        rows_.append(row);
    }
    labelWidth_ = std::min(labelWidth_, kMaxLabelWidth);
    pitch_ = std::max(22, QLineEdit().sizeHint().height() + 2);

    // The conditions in force, as parsed (without their leading blanks).
    if (table && !table->filterConditions.Empty()) {
        int c = 0;
        for (auto* node = table->filterConditions.first; node && c < columns;
             node = node->next, ++c)
            SetFieldText(c, node->item->conditionText);
    }

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(area_, 1);
    body->addWidget(scroll_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save_);
    buttons->addWidget(load_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addLayout(body, 1);
    buttons->setContentsMargins(10, 0, 10, 0);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &FilterDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &FilterDialog::reject);
    connect(save_, &QPushButton::clicked, this, &FilterDialog::SaveFilter);
    connect(load_, &QPushButton::clicked, this, &FilterDialog::LoadFilter);
    connect(scroll_, &QScrollBar::valueChanged, this, &FilterDialog::PlaceRows);
    area_->installEventFilter(this);

    // Room for every row when they are few, for kRowsAtFirst rows otherwise.
    const int editWidth = 14 * average;
    area_->setMinimumSize(kTop + labelWidth_ + 8 + editWidth + kTop, kTop + pitch_ + kTop);
    const int shown = std::min<int>(static_cast<int>(rows_.size()), kRowsAtFirst);
    const int areaHeight = kTop + pitch_ * std::max(1, shown) + kTop;
    const int other = sizeHint().height() - area_->minimumHeight();
    resize(kTop + labelWidth_ + 8 + 30 * average + kTop + scroll_->sizeHint().width(),
           other + areaHeight);

    int focus = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].edit->text().isEmpty()) {
            focus = i;
            break;
        }
    }
    MeasurePage();
    PlaceRows();
    if (!rows_.isEmpty()) {
        ShowRowOnPage(focus);
        rows_[focus].edit->setFocus();
        rows_[focus].edit->selectAll();
    }
}

int FilterDialog::FirstRowShown() const {
    return scroll_->value();
}

void FilterDialog::MeasurePage() {
    const int count = static_cast<int>(rows_.size());
    rowsPerPage_ = std::max(1, (area_->height() - kTop) / pitch_);
    if (count <= rowsPerPage_) {
        scroll_->setRange(0, 0);
        scroll_->hide();
        return;
    }
    // The last page is a full one: no scrolling past the last row.
    scroll_->setRange(0, count - rowsPerPage_);
    scroll_->setPageStep(rowsPerPage_);
    scroll_->show();
}

void FilterDialog::PlaceRows() {
    const int first = scroll_->value();
    const int editLeft = kTop + labelWidth_ + 8;
    const int editWidth = std::max(40, area_->width() - editLeft - kTop);
    const int height = pitch_ - 2;
    for (int k = 0; k < rows_.size(); ++k) {
        const Row& row = rows_[k];
        const int y = kTop + pitch_ * (k - first);
        const bool onPage = k >= first && k < first + rowsPerPage_;
        row.label->setGeometry(kTop, y, labelWidth_, height);
        row.edit->setGeometry(editLeft, y, editWidth, height);
        row.label->setVisible(onPage);
        row.edit->setVisible(onPage);
    }
}

void FilterDialog::ShowRowOnPage(int index) {
    const int first = scroll_->value();
    if (index < first)
        scroll_->setValue(index);
    else if (index >= first + rowsPerPage_)
        scroll_->setValue(index - rowsPerPage_ + 1);
}

int FilterDialog::RowOfEdit(const QWidget* widget) const {
    for (int k = 0; k < rows_.size(); ++k) {
        if (rows_[k].edit == widget)
            return k;
    }
    return -1;
}

bool FilterDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) {
        MeasurePage();
        PlaceRows();
    }
    return QDialog::eventFilter(watched, event);
}

void FilterDialog::wheelEvent(QWheelEvent* event) {
    if (!scroll_->isVisible()) {
        QDialog::wheelEvent(event);
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    scroll_->setValue(scroll_->value() - 3 * steps);
    event->accept();
}

bool FilterDialog::focusNextPrevChild(bool next) {
    const int k = RowOfEdit(focusWidget());
    const int target = k < 0 ? -1 : k + (next ? 1 : -1);
    if (target < 0 || target >= rows_.size())
        return QDialog::focusNextPrevChild(next);
    ShowRowOnPage(target);
    rows_[target].edit->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    rows_[target].edit->selectAll();
    return true;
}

std::int32_t FilterDialog::FieldCount() const {
    return static_cast<std::int32_t>(rowOfColumn_.size());
}

std::string FilterDialog::ColumnName(std::int32_t column) const {
    return ::tabrix::ColumnName(column);
}

std::string FilterDialog::FieldText(std::int32_t column) const {
    if (column < 0 || column >= rowOfColumn_.size() || rowOfColumn_[column] < 0)
        return std::string();
    std::string text = rows_[rowOfColumn_[column]].edit->text().toStdString();
    CutToChars(text, kMaxConditionChars);
    return text;
}

void FilterDialog::SetFieldText(std::int32_t column, std::string_view text) {
    if (column < 0 || column >= rowOfColumn_.size() || rowOfColumn_[column] < 0)
        return;
    rows_[rowOfColumn_[column]].edit->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void FilterDialog::SaveFilter() {
    const std::optional<SavedOutput> chosen = dialogs_.SaveOutput(
        this, QString::fromStdString(ProposedFilterFileName(settings.outputPath)),
        QString::fromStdString(settings.sourcePath), {FilterFileFilter()}, 1);
    if (!chosen || chosen->path.isEmpty())
        return;
    std::string problem;
    SaveFilterFile(chosen->path.toStdString(), *this, &problem);
    if (!problem.empty())
        dialogs_.Inform(this, QString::fromStdString(problem));
}

void FilterDialog::LoadFilter() {
    const std::optional<QString> chosen =
        dialogs_.OpenFile(this, QString::fromStdString(settings.sourcePath), FilterFileFilter());
    if (!chosen)
        return;
    std::string problem;
    LoadFilterFile(chosen->toStdString(), *this, &problem);
    if (!problem.empty())
        dialogs_.Inform(this, QString::fromStdString(problem));
}

void FilterDialog::accept() {
    SourceTable* table = CurrentSourceTable();
    if (table) {
        table->filterConditions.Clear();
        for (std::int32_t c = 0; c < table->columnCount; ++c) {
            auto* condition = new FilterCondition;
            condition->conditionText = FieldText(c);
            ParseCondition(*condition);
            table->filterConditions.Append(condition);
        }
    }
    QDialog::accept();
}

}  // namespace tabrix
