#include "kelvo/windows/bus/BusFile.h"

namespace BusFile {

const TabInfo kTabInfo[kTabs] = {
    {"USB DC", 10, "USB DC"}, {"USB HC", 2, "USB HC"}, {"PIO", 8, "PIO"},
    {"RS232/1", 7, "RS232/1"}, {"RS232/2", 7, "RS232/2"},
};

std::string Write(int tab, const std::vector<Row>& rows) {
    if (tab < 0 || tab >= kTabs) tab = tUsbDc;
    const int count = kTabInfo[tab].columns;
    std::string out = std::string(kTabInfo[tab].header) + "\r\n";
    for (const Row& row : rows) {
        for (int c = 1; c < count; ++c) {
            if (c < static_cast<int>(row.size())) out += row[static_cast<std::size_t>(c)];
            out += " , ";
        }
        out += "\r\n";
    }
    out += "--\r\n";
    return out;
}

int TabOfHeader(std::string_view header) {
    const char* tests[] = {"HC", "PIO", "RS232/1", "RS232/2"};
    for (int i = 0; i < 4; ++i)
        if (header.find(tests[i]) != std::string_view::npos) return i + 1;
    return tUsbDc;
}

namespace {

// The next line without its line end; false at the end of the text.
bool NextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    const std::size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

}  // namespace

bool IsWhole(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    std::string_view line;
    if (!NextLine(text, line)) return false;
    while (NextLine(text, line))
        if (line == "--") return true;
    return false;
}

int Read(std::string_view text, std::vector<std::string>& cells, LeftOut* leftOut) {
    LeftOut left;
    // Blanks are no loss: the window trims its cells, and a comma more only closes a cell
    // that holds nothing.
    const auto holdsText = [](std::string_view s, std::string_view besides) {
        return s.find_first_not_of(besides) != std::string_view::npos;
    };
    std::string_view line;
    if (!NextLine(text, line)) {
        if (leftOut) *leftOut = left;
        return tUsbDc;
    }
    const int tab = TabOfHeader(line);
    // A save writes the tab's own header, which holds what "HC" or "USB" says already.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
        const std::string_view header = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
        left.header = std::string_view(kTabInfo[tab].header).find(header) == std::string_view::npos;
    }
    const int count = kTabInfo[tab].columns;
    bool ended = false;
    while (NextLine(text, line)) {
        if (line == "--") {
            ended = true;
            break;
        }
        cells.emplace_back();
        std::string_view rest = line;
        bool cut = false;
        for (int c = 1; c < count; ++c) {
            const std::size_t comma = cut ? std::string_view::npos : rest.find(',');
            if (comma == std::string_view::npos) {
                cut = true;
                cells.emplace_back();
                continue;
            }
            cells.emplace_back(rest.substr(0, comma));
            rest = rest.substr(comma + 1);
        }
        // What follows the last comma taken: past the row's cells, or in a row of too few
        // commas the text that no comma closed.
        if (holdsText(rest, " \t,")) left.rowText = true;
    }
    if (ended && holdsText(text, " \t\r\n")) left.afterEnd = true;
    if (leftOut) *leftOut = left;
    return tab;
}

}  // namespace BusFile
