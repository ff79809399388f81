#pragma once
// Writes object text item by item, keeping records within 80 columns.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace objcode {

class CObjectWriter {
public:
    // The sink receives the text in pieces as it is produced; Morsk hands it to its
    // object slot, tests collect it in a string.
    using Sink = std::function<void(std::string_view)>;

    explicit CObjectWriter(Sink sink);
    explicit CObjectWriter(std::string& out);  // appends to out

    // Writes one item: hex fields take first and then second in the order of the tag's
    // layout, a name field takes text cut or blank-padded to its width, ":" writes text
    // as it is.  Tag 0 only ends the current record when it holds anything.  Returns 1,
    // or 0 for a character that is no tag (nothing is written then).
    int WriteItem(char tag, unsigned first = 0, unsigned second = 0, std::string_view text = {});

    // Ends the current record when it holds anything; the same as WriteItem(0).
    void EndRecord();

    // Characters in the current record so far.
    int Column() const { return m_column; }

    // The line end of the object text.
    static constexpr std::string_view kLineEnd = "\n";

private:
    void Put(std::string_view text);

    Sink m_sink;
    int m_column = 0;
};

}  // namespace objcode
