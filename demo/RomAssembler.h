#pragma once
// Builds a ROM image from TMS9900 assembly source around a one-line assembler that knows
// instructions and numbers only: this class adds labels, EQU, AORG, DATA, BYTE, TEXT and
// EVEN, and runs two passes so that labels may be used before they are defined.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CRomAssembler {
public:
    // (line, address, bytes out) -> the words as text or an error message; bytes is left
    // empty on an error.
    using LineAssembler =
        std::function<std::string(const std::string&, int, std::vector<std::uint8_t>*)>;

    explicit CRomAssembler(LineAssembler assembleLine) : m_assembleLine(std::move(assembleLine)) {}

    // Assembles source into image (size bytes from address 0, unused bytes 0).  Returns 1,
    // or 0 with "line N: message" in error.
    int Assemble(const std::string& source, std::uint32_t size, std::vector<std::uint8_t>& image,
                 std::string& error);

    const std::map<std::string, int>& Symbols() const { return m_symbols; }

private:
    int Pass(const std::string& source, int pass, std::string& error);
    int Emit(int address, const std::vector<std::uint8_t>& bytes, std::string& error);
    // Replaces the names in an instruction's operands by their values.
    int Substitute(const std::string& operands, int address, std::string& out, std::string& error);
    int Value(const std::string& text, int address, int& value, std::string& error);

    LineAssembler m_assembleLine;
    std::map<std::string, int> m_symbols;
    std::vector<std::uint8_t>* m_image = nullptr;
    int m_pass = 1;
};
