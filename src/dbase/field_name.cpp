#include "dbase/field_name.h"

#include "platform/utf8.h"

namespace tabrix {

namespace {

char MapNameChar(char32_t c) {
    if (c >= '0' && c <= 'Z')
        return static_cast<char>(c);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (c >= '[' && c <= '`')
        return static_cast<char>(c);
    return '_';
}

bool IsTaken(const std::string& name, const std::unordered_set<std::string>& taken) {
    return taken.count(name) != 0;
}

// `name` with its last digits.size() characters replaced by `digits`.
std::string WithEnding(const std::string& name, const std::string& digits) {
    const std::size_t keep = name.size() > digits.size() ? name.size() - digits.size() : 0;
    return name.substr(0, keep) + digits;
}

}  // namespace

std::string DbfFieldName(std::string_view outputName, std::size_t maxChars, std::int32_t position) {
    // Readers (and the SQL made from tables) take a field name for one only when it starts
    // with a letter, so any other start gets an 'F' in front, within the name's length.
    std::size_t start = 0;
    const char32_t first = outputName.empty() ? U'\0' : DecodeUtf8(outputName, start);
    const bool letterFirst = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    const std::size_t chars = letterFirst || maxChars == 0 ? maxChars : maxChars - 1;
    std::string name(outputName.substr(0, ByteLengthOfChars(outputName, chars)));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    std::string mapped = letterFirst ? "" : "F";
    bool letterOrDigit = false;
    for (std::size_t pos = 0; pos < name.size();) {
        const char c = MapNameChar(DecodeUtf8(name, pos));
        letterOrDigit = letterOrDigit || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        mapped.push_back(c);
    }
    // A name of blanks, marks and characters past ASCII only says nothing: the field is named
    // by its position.
    if (!letterOrDigit) {
        mapped = "FIELD" + std::to_string(position + 1);
        if (mapped.size() > maxChars)
            mapped.resize(maxChars);
    }
    return mapped;
}

void MakeUniqueFieldName(std::string& name, const std::unordered_set<std::string>& taken,
                         std::size_t maxChars, std::int32_t position) {
    while (IsTaken(name, taken) && name.size() < maxChars)
        name.push_back('1');
    if (!IsTaken(name, taken))
        return;

    const std::string digits = std::to_string(position);
    name = WithEnding(name, digits.size() == 1 ? digits : digits.substr(0, 2));
    // Numbers with the same count of digits give distinct endings, and only taken.size()
    // names can be in the way, so a free one comes long before the digits fill the name.
    const std::string base = name;
    for (std::uint64_t number = 1; IsTaken(name, taken); ++number)
        name = WithEnding(base, std::to_string(number));
}

}  // namespace tabrix
