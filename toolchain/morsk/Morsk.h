#pragma once
// The GPL assembler: command line, prompts, file slots and the passes over each source.
// Every part of the assembler reaches the state of the run through this object.
#include <cstdint>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "toolchain/morsk/Assembler.h"
#include "toolchain/morsk/Encoder.h"
#include "toolchain/morsk/Expression.h"
#include "toolchain/morsk/Lexer.h"
#include "toolchain/objcode/ObjectWriter.h"
#include "toolchain/morsk/Listing.h"
#include "toolchain/morsk/MacroTable.h"
#include "toolchain/morsk/Mnemonics.h"
#include "toolchain/morsk/Preprocessor.h"
#include "toolchain/morsk/Reporter.h"
#include "toolchain/morsk/Slot.h"
#include "toolchain/morsk/SourceReader.h"
#include "toolchain/morsk/SymbolTable.h"

namespace morsk {

inline constexpr const char* kVersion = "V0.14 - 14 Nov 2002 - Alpha test";

class CMorsk {
public:
    static constexpr int kSlots = 10;
    static constexpr int kObjectSlot = 1;
    static constexpr int kListingSlot = 2;
    // A run that printed an error of any kind.
    static constexpr int kExitError = 1;
    // A wrong command line (after its message and the usage text).
    static constexpr int kExitParameters = 2;
    // A table that could not grow: the run stops at once.
    static constexpr int kExitNoMemory = 2;

    // workDir: the folder against which relative file names are opened (empty: the
    // current directory).
    CMorsk(std::istream& in, std::ostream& out, std::ostream& err, std::filesystem::path workDir = {});
    // Runs the program with the arguments after the program name; gives the exit code.
    // After an error nothing is written: the object file and the listing of the last good
    // run stay as they were, and standard output gets no object.
    int Run(const std::vector<std::string>& args);
    // The program's whole run over argv: also memory that runs out before Run begins (in
    // the copy of the arguments, or for the tables) ends with the message of a run out of
    // memory.
    static int Main(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

    // Writes through a slot; slot -1 is the standard error stream.
    void Write(int slot, const std::string& text);

    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
    std::filesystem::path m_workDir;

    std::uint16_t m_options = OPT_LABEL_COLON;
    std::vector<std::string> m_sources;
    std::string m_objectName;
    std::string m_listingName;
    std::vector<std::string> m_includeDirs;
    int m_pass = 0;
    // The line being assembled, after macro substitution, for reports and the listing.
    std::string m_line;

    CSlot m_slots[kSlots];
    CSourceReader m_reader;
    CLexer m_lexer;
    CMacroTable m_macros;
    CSymbolTable m_symbols;
    CMnemonicTable m_mnemonics;
    objcode::CObjectWriter m_object;
    CReporter m_reporter;
    CListing m_listing;
    CPreprocessor m_pre;
    CExpression m_expr;
    CEncoder m_encoder;
    CAssembler m_asm;

private:
    bool m_outputFailed = false;
    // The object and the listing, for putting them in place and for telling whether
    // anything went out.
    plat::CRunOutputs m_outputs;

    int RunUnguarded(const std::vector<std::string>& args);
    bool ParseArguments(const std::vector<std::string>& args);
    void Interactive();
    std::string Prompt(const char* text, bool read = true);
    void Usage();
    void Credits();
    void WaitForEnter();
    // False, after saying so, when an output names a source or the other output.
    bool OutputsSpareInputs();
    void OpenOutputs();
    // Whether the run printed an error: assembly errors, inputs and outputs that could
    // not be opened or written.
    bool Failed() const;
    void Preprocess(const std::string& source);
    bool Assemble(const std::string& source);
    // Puts the outputs in place after a run without errors, else throws them all away.
    void CloseAll();
    // Closes every slot; what they held is thrown away.
    void DiscardAll();
};

}  // namespace morsk
