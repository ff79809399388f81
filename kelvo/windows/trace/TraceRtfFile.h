#pragma once
// The rich text of the Trace window: what a rendering streams into the control (a header
// with the fourteen colours, then per line its colour, its text and the invisible offset
// in the background colour) and what a save of the control writes in the same form.
#include "kelvo/windows/trace/TraceModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

std::string TraceRtfHeader(const TraceColours& colours);
// "\cf" and the colour, the text with "\", "{" and "}" escaped, the offset in colour 0.
void AppendTraceRtfLine(std::string& out, int colour, std::string_view text, std::uint32_t offset);
// A range of the source rendered with the filter: header, lines, "}".
std::string TraceRtf(std::string_view source, TraceRange range, std::uint16_t filter,
                     const TraceColours& colours);
// What follows a shown line's text, in colour 0: one blank, "#" and the offset.
std::string TraceOffsetText(std::uint32_t offset);
// Escapes what rich text reads as control characters.
void AppendRtfEscaped(std::string& out, std::string_view text);

// A save of the control: its paragraphs as runs of Windows-1252 text in colour indices.
struct TraceRun {
    std::string text;
    int colour;
};
using TraceParagraph = std::vector<TraceRun>;
// One header, each paragraph's runs and "\par", "}" at the end; a last paragraph that is
// empty (the one after the last line) writes nothing.
std::string TraceRtfDocument(const std::vector<TraceParagraph>& paragraphs, const TraceColours& colours);

}  // namespace kelvo
