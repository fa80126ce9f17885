#include "selection/filter_rows.h"

#include <string>

#include "foundation/conversion_settings.h"
#include "foundation/text_functions.h"
#include "platform/case_mapping.h"
#include "selection/filter_compare.h"
#include "selection/filter_parse.h"
#include "selection/filter_wildcard.h"
#include "source/cell_text.h"

namespace tabrix {

namespace {

// Walks the nodes directly: a caller may be iterating the list with its cursor.
template <typename T>
T* ItemAt(const ItemList<T>& list, std::int32_t index) {
    std::int32_t i = 0;
    for (auto* node = list.first; node; node = node->next, ++i) {
        if (i == index)
            return node->item;
    }
    return nullptr;
}

char TypeOf(const SourceTable& table, std::int32_t column) {
    const auto index = static_cast<std::size_t>(column);
    return column >= 0 && index < table.types.size() ? table.types[index] : 'C';
}

int CellRejects(SourceTable& table, FilterCondition& condition, std::int32_t row,
                std::int32_t column, std::string& cell) {
    if (condition.conditionText.empty() || !table.openBook)
        return 0;
    const OpenBook& book = *table.openBook;
    CellText(book, row, column, cell);
    PrepareCondition(condition);
    // A date condition compares date cells by their dates; every other cell by its text.
    CellDate date;
    const CellDate* dateCell = nullptr;
    if (condition.operandDate != kOperandNoDate && book.sheet && book.book &&
        book.sheet->IsDate(row, column)) {
        date.serial = book.sheet->ReadNum(row, column);
        date.date1904 = book.book->Date1904();
        dateCell = &date;
    }
    return ConditionRejectsCell(condition, cell, TypeOf(table, column), dateCell);
}

}  // namespace

int ConditionRejects(SourceTable& table, std::int32_t row, std::int32_t column) {
    FilterCondition* condition = ItemAt(table.filterConditions, column);
    if (!condition)
        return 0;
    std::string cell;
    return CellRejects(table, *condition, row, column, cell);
}

int ConditionRejects(std::int32_t row, std::int32_t column) {
    SourceTable* table = CurrentSourceTable();
    return table ? ConditionRejects(*table, row, column) : 0;
}

int RowFailsConditions(SourceTable& table, std::int32_t row) {
    std::string cell;
    std::int32_t column = 0;
    for (auto* node = table.filterConditions.first; node && column < table.columnCount;
         node = node->next, ++column) {
        if (CellRejects(table, *node->item, row, column, cell))
            return 1;
    }
    return 0;
}

int WholeRowMatches(const SourceTable& table, std::int32_t row, std::string_view upperPattern) {
    if (!table.openBook)
        return 0;
    std::string cell;
    for (std::int32_t column = 0; column < table.columnCount; ++column) {
        CellText(*table.openBook, row, column, cell);
        TrimLeft(cell);
        if (WildcardCompare(upperPattern, UpperCase(cell)) == 0)
            return 1;
    }
    return 0;
}

int WholeRowMatches(std::int32_t row) {
    const SourceTable* table = CurrentSourceTable();
    if (!table || !settings.wholeRowFilter || settings.wholeRowFilter->empty())
        return 1;
    return WholeRowMatches(*table, row, UpperCase(*settings.wholeRowFilter));
}

void BuildConditionsFromPairs(SourceTable& table, const ItemList<FilterPair>& pairs) {
    table.filterConditions.Clear();
    for (std::int32_t column = 0; column < table.columnCount; ++column) {
        auto* condition = new FilterCondition;
        if (const TextBuffer* name = ItemAt(table.sourceColumnNames, column)) {
            for (auto* node = pairs.first; node; node = node->next) {
                if (EqualsNoCase(node->item->name, name->data)) {
                    condition->conditionText = node->item->condition;
                    break;
                }
            }
        }
        ParseCondition(*condition);
        table.filterConditions.Append(condition);
    }
}

void BuildConditionsFromPairs() {
    if (SourceTable* table = CurrentSourceTable()) {
        BuildConditionsFromPairs(*table, settings.filterList);
    }
}

}  // namespace tabrix
