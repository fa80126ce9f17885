#include "wizard/type_names.h"

#include "source/column_structure.h"

namespace tabrix {

namespace {

constexpr char kOffered[] = {'C', 'N', 'D', 'L', 'M'};
constexpr int kOfferedCount = static_cast<int>(sizeof kOffered);

}  // namespace

QString TypeNames::Of(char letter) {
    // By the place in the program's one table of names, so that letters and names stay paired.
    switch (Position(letter)) {
        case 0:
            return tr("Character");
        case 1:
            return tr("Numeric");
        case 2:
            return tr("Date");
        case 3:
            return tr("Logical");
        case 4:
            return tr("Memo");
        case 5:
            return tr("Currency");
        case 6:
            return tr("Float");
        case 7:
            return tr("Double");
        case 8:
            return tr("Integer");
        case 9:
            return tr("DateTime");
        case 10:
            return tr("General");
        case 11:
            return tr("Picture");
        case 12:
            return tr("Autoincrement");
        case 13:
            return tr("Timestamp");
        case 14:
            return tr("Double");
        case 15:
            return tr("VARBINARY");
        case 16:
            return tr("Varchar");
        default:
            return tr("Unknown");
    }
}

QStringList TypeNames::Offered() {
    QStringList names;
    for (const char letter : kOffered)
        names.append(Of(letter));
    return names;
}

char TypeNames::OfferedLetter(int position) {
    return position >= 0 && position < kOfferedCount ? kOffered[position] : 0;
}

int TypeNames::Position(char letter) {
    int position = -1;
    TypeName(letter, &position);
    return position;
}

}  // namespace tabrix
