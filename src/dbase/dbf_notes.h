// What a table run tells its user about values it could not write as they are: a value that is
// no number, date or logical value for its field, or a number too wide for it, and per field
// how many values were cut to fit. The lines are gathered during the run and told at its end:
// in the log when one is open, otherwise as messages (each a line on standard error on the
// command line; one message holding them all in the wizard).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tabrix {

class DbfNotes {
  public:
    // Value lines told one by one; past this many only their count is told.
    static constexpr std::size_t kMaxValueLines = 20;

    // One value of (row, column): `what` says what happened to it.
    void Value(std::int32_t row, const std::string& column, const std::string& field,
               const std::string& what);
    // A line about a whole field.
    void Field(const std::string& column, const std::string& field, const std::string& what);

    // Every line, in order: the field lines given before the first value, the value lines
    // told one by one, the count of the others, then the later field lines.
    std::vector<std::string> Lines() const;

    // Tells the lines about the table at `path` and forgets them.
    void Deliver(const std::string& path);

  private:
    std::vector<std::string> earlyLines_;  // field lines before the first value
    std::vector<std::string> valueLines_;
    std::size_t moreValues_ = 0;
    std::vector<std::string> lateLines_;
    bool valuesSeen_ = false;
};

}  // namespace tabrix
