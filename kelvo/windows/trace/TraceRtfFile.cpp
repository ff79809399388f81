/*
 * Builds Trace text as rich text in memory, appending to one string from the header to the closing
 * brace. A rendering starts from source text and writes each filtered line with its offset, while
 * a save starts from paragraphs already split into coloured runs. Both name colours by their place
 * in the header's colour table, so header and lines must go by the same TraceColours order.
 */
#include "kelvo/windows/trace/TraceRtfFile.h"

#include <cstdio>

namespace kelvo {

namespace {

void AppendColour(std::string& out, int colour, std::string_view text) {
    out += "\\cf";
    out += std::to_string(colour);
    // A one-digit index takes a blank, as the control writes it; a two-digit one needs
    // one only where the text would read as more digits or lose its first blank.
    if (colour < 10 || (!text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == ' ')))
        out += ' ';
}

}  // namespace

void AppendRtfEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        // The character keeps its place behind an added backslash: a{b becomes a\{b.
        if (c == '\\' || c == '{' || c == '}') out += '\\';
        out += c;
    }
}

std::string TraceRtfHeader(const TraceColours& colours) {
    std::string out = "{\\rtf\\ansi\\deff0{\\fonttbl{\\f0\\froman Tms Rmn;}}\n{\\colortbl";
    char buf[40];
    for (const TraceRgb& c : colours) {
        std::snprintf(buf, sizeof buf, "\\red%03d\\green%03d\\blue%03d;", c.r, c.g, c.b);
        out += buf;
    }
    out += "}\n\\deflang1033\\pard\\plain\\f3\\fs20\\cb0 ";
    return out;
}

std::string TraceOffsetText(std::uint32_t offset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " #%08X", offset);
    return buf;
}

void AppendTraceRtfLine(std::string& out, int colour, std::string_view text, std::uint32_t offset) {
    AppendColour(out, colour, text);
    AppendRtfEscaped(out, text);
    // The blank here only ends the control word; the one before "#" comes from TraceOffsetText, so
    // offset 26 reads " #0000001A".
    out += "\\cf0 ";
    out += TraceOffsetText(offset);
    out += "\\par";
}

std::string TraceRtf(std::string_view source, TraceRange range, std::uint16_t filter,
                     const TraceColours& colours) {
    std::string out = TraceRtfHeader(colours);
    for (const TraceLine& l : TraceLinesOf(source, range, filter))
        AppendTraceRtfLine(out, l.colour, l.text, static_cast<std::uint32_t>(l.offset));
    // Closes the group that the header opened before \rtf and left open.
    out += '}';
    return out;
}

std::string TraceRtfDocument(const std::vector<TraceParagraph>& paragraphs, const TraceColours& colours) {
    std::string out = TraceRtfHeader(colours);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const TraceParagraph& p = paragraphs[i];
        const bool last = i + 1 == paragraphs.size();
        if (last && p.empty()) break;
        for (const TraceRun& r : p) {
            AppendColour(out, r.colour, r.text);
            AppendRtfEscaped(out, r.text);
        }
        if (!last) out += "\\par";
    }
    out += '}';
    return out;
}

}  // namespace kelvo
