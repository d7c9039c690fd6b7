/*
 * Parses the whole file in the constructor, line by line, and afterwards only answers lookups from
 * the entries it gathered. A keyword line fills one field of the entry being built, and the quoted
 * lines after it are appended to that same field. A blank line, a comment or keyword after the
 * translations, or the end of the file closes the entry. Malformed input throws std::runtime_error
 * with path and line number instead of yielding a partial catalog.
 */
#pragma once
// A gettext .po or .pot file as the tests read it, apart from msgfmt and the
// program's own reader of compiled catalogs: each entry's context, English,
// translations and flags. Obsolete entries (#~) are left out.

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevnik::testing {

struct PoEntry {
    std::string context;
    // Keeps an empty msgctxt apart from none at all, which name() and the header check depend on.
    bool hasContext = false;
    std::string msgid;
    std::string msgidPlural;
    // One for a plain entry, one per form for a plural one.
    std::vector<std::string> msgstr;
    bool fuzzy = false;

    // As the catalog names it in messages: "context|English".
    std::string name() const { return hasContext ? context + "|" + msgid : msgid; }
};

class PoFile {
public:
    explicit PoFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + path);
        std::string line;
        PoEntry entry;
        // The field that a following quoted line continues. It points into `entry`, so finish()
        // must clear it whenever it resets the entry.
        std::string* text = nullptr;
        bool inEntry = false;
        // Stores an entry only if a keyword was seen, so a block of nothing but comments is
        // dropped together with its fuzzy mark.
        const auto finish = [&] {
            if (inEntry)
                m_entries.push_back(entry);
            entry = PoEntry{};
            text = nullptr;
            inEntry = false;
        };
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            // The file is opened as binary, so a CR LF ending leaves its CR here. Kept, it would
            // hide blank lines and the closing quote.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty()) {
                finish();
                continue;
            }
            // Must come before the general comment case, which could close the current entry.
            if (line.rfind("#~", 0) == 0)
                continue;
            if (line[0] == '#') {
                // Comments precede their entry: one that follows a msgstr belongs to the next
                // entry, whose flags must not land on this one.
                if (!entry.msgstr.empty())
                    finish();
                if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos)
                    entry.fuzzy = true;
                continue;
            }
            if (line[0] == '"') {
                if (!text)
                    throw std::runtime_error(path + ":" + std::to_string(number) + ": a string outside an entry");
                *text += unquote(line, path, number);
                continue;
            }
            const auto space = line.find(' ');
            const std::string keyword = line.substr(0, space);
            const std::string value = unquote(space == std::string::npos ? "" : line.substr(space + 1), path, number);
            // Covers entries with no blank line between them. A msgid right after its msgctxt
            // stays in the same entry, because no msgstr has been read yet.
            if ((keyword == "msgctxt" || keyword == "msgid") && !entry.msgstr.empty())
                finish();
            inEntry = true;
            if (keyword == "msgctxt") {
                entry.hasContext = true;
                entry.context = value;
                text = &entry.context;
            } else if (keyword == "msgid") {
                entry.msgid = value;
                text = &entry.msgid;
            } else if (keyword == "msgid_plural") {
                entry.msgidPlural = value;
                text = &entry.msgidPlural;
            } else if (keyword.rfind("msgstr", 0) == 0) {
                // The index in msgstr[0], msgstr[1] is not read; the forms keep the order of the
                // file.
                entry.msgstr.push_back(value);
                text = &entry.msgstr.back();
            } else {
                throw std::runtime_error(path + ":" + std::to_string(number) + ": unknown keyword " + keyword);
            }
        }
        // The last entry may have no blank line after it.
        finish();
    }

    // Every entry but the header.
    std::vector<PoEntry> messages() const
    {
        std::vector<PoEntry> found;
        for (const PoEntry& e : m_entries) {
            if (!isHeader(e))
                found.push_back(e);
        }
        return found;
    }

    // Returns the first match, or null. The pointer leads into this object's own entries, so the
    // PoFile must outlive it. Pass an empty context for an entry without one.
    const PoEntry* find(const std::string& context, const std::string& msgid) const
    {
        for (const PoEntry& e : m_entries) {
            if (e.msgid == msgid && e.context == context && !isHeader(e))
                return &e;
        }
        return nullptr;
    }

private:
    static bool isHeader(const PoEntry& e) { return e.msgid.empty() && !e.hasContext; }

    static std::string unquote(const std::string& quoted, const std::string& path, int number)
    {
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
            throw std::runtime_error(path + ":" + std::to_string(number) + ": not a quoted string: " + quoted);
        std::string text;
        for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
            char c = quoted[i];
            // The bound keeps the closing quote from being taken as an escaped character. Any
            // escape other than n, t and r yields the character itself, which covers \" and \\.
            if (c == '\\' && i + 2 < quoted.size()) {
                switch (quoted[++i]) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                default: c = quoted[i]; break;
                }
            }
            text += c;
        }
        return text;
    }

    std::vector<PoEntry> m_entries;
};

}  // namespace trevnik::testing
