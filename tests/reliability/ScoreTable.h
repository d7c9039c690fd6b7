#pragma once
// The score table as the reliability tests see it: the game's cells on a form,
// and a strict reader of the score file that accepts only what a complete save
// writes.

#include "ui/Toolkit.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevnik::testing {

struct ScoreRow {
    std::string correct;
    std::string incorrect;
    std::string score;
    friend bool operator==(const ScoreRow&, const ScoreRow&) = default;
};

// Rows of tables 2 to 12.
using ScoreTable = std::vector<ScoreRow>;

inline constexpr int kTables = 11;

inline ScoreTable cellsOf(ui::Form& form)
{
    ScoreTable table;
    for (int n = 2; n <= 12; ++n) {
        const std::string t = std::to_string(n);
        table.push_back({form.control("LblC" + t).text(), form.control("LblI" + t).text(),
                         form.control("LblS" + t).text()});
    }
    return table;
}

inline std::string toText(const ScoreTable& table)
{
    std::string text;
    for (std::size_t k = 0; k < table.size(); ++k) {
        text += std::to_string(k + 2) + "," + table[k].correct + "," + table[k].incorrect + "," +
                table[k].score + "\r\n";
    }
    return text;
}

inline std::optional<long long> wholeNumber(std::string_view text)
{
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The table in a score file that a save wrote completely: eleven CR LF lines
// "n,C,I,S" for n = 2..12, whole counts, and S = C - I. Anything else (a cut
// or mixed file, a missing line end) gives nullopt.
inline std::optional<ScoreTable> parseCompleteFile(std::string_view bytes)
{
    ScoreTable table;
    for (int n = 2; n <= 12; ++n) {
        const auto end = bytes.find("\r\n");
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 2);

        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const auto comma = line.find(',', start);
            fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        if (fields.size() != 4 || fields[0] != std::to_string(n))
            return std::nullopt;
        const auto c = wholeNumber(fields[1]);
        const auto i = wholeNumber(fields[2]);
        const auto s = wholeNumber(fields[3]);
        if (!c || !i || !s || *s != *c - *i)
            return std::nullopt;
        table.push_back({std::string(fields[1]), std::string(fields[2]), std::string(fields[3])});
    }
    if (!bytes.empty())
        return std::nullopt;
    return table;
}

inline ScoreTable defaultTable() { return ScoreTable(kTables, ScoreRow{"0", "0", "0"}); }

}  // namespace trevnik::testing
