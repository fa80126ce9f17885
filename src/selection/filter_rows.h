// The row filters applied to the rows of a source table: the per-column conditions held in
// the table's filterConditions and the whole-row pattern of settings.wholeRowFilter.
//
// The functions without a table argument work on the current table (CurrentSourceTable());
// with no current table they keep every row. Cell texts are read through CellText.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/column_info.h"
#include "foundation/item_list.h"
#include "source/source_table.h"

namespace tabrix {

// Non-zero when `row` must be skipped because of the condition on `column` (element `column`
// of the table's filterConditions). 0 when that column has no condition or no such element.
// The condition's operand may be upper-cased in place (see ConditionRejectsCell).
int ConditionRejects(SourceTable& table, std::int32_t row, std::int32_t column);
int ConditionRejects(std::int32_t row, std::int32_t column);

// The whole per-column test of one row: 1 when some column whose conditionText is not empty
// rejects it (the first one that does ends the test), else 0. 0 when the table has no
// conditions.
int RowFailsConditions(SourceTable& table, std::int32_t row);

// 1 when some column of `row`, with its leading blanks removed and upper-cased, matches
// `upperPattern` by WildcardCompare; else 0. REQUIRES: upperPattern is upper-cased.
int WholeRowMatches(const SourceTable& table, std::int32_t row, std::string_view upperPattern);
// The same with settings.wholeRowFilter (upper-cased here, so a pattern set from anywhere
// works); 1 when no pattern is set.
int WholeRowMatches(std::int32_t row);

// Rebuilds the table's filterConditions with one condition per column: the condition text of
// the first pair whose name equals the column's name without regard to case (empty when none
// does), parsed.
void BuildConditionsFromPairs(SourceTable& table, const ItemList<FilterPair>& pairs);
// The same for the current table and settings.filterList.
void BuildConditionsFromPairs();

}  // namespace tabrix
