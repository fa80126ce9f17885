// The display names of the column type letters as the wizard's dialogs show them, translated.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace tabrix {

class TypeNames : public QObject {
    Q_OBJECT

  public:
    // The name of `letter` ("Unknown" for a letter without one).
    static QString Of(char letter);
    // The names of the types the field dialog offers, in list order: Character, Numeric, Date,
    // Logical, Memo.
    static QStringList Offered();
    // The letter of entry `position` of Offered(), or 0 outside it.
    static char OfferedLetter(int position);
    // The place of `letter` in the table of names (-1 for a letter without a name); the first
    // places are those of Offered().
    static int Position(char letter);
};

}  // namespace tabrix
