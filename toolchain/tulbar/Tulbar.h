#pragma once
// Tulbar's run: command line, definition files, model, block table, symbols, object
// files, and one memory-image file per block that received data.
#include "platform/Files.h"
#include "toolchain/tulbar/Memory.h"
#include "toolchain/tulbar/MemoryModels.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tulbar {

struct FileArgument {
    std::string name;
    bool definition = false;
};

class CTulbar {
public:
    // After the usage text, a file that cannot be opened or written, or a run out of memory.
    static constexpr int kExitFailure = 5;
    // After a load error, or an image that would replace one of the run's inputs.
    static constexpr int kExitError = 1;

    // out receives the block table and, without an output name, the images; err the
    // messages.  Relative file names are taken in folder (empty: as they are).
    CTulbar(std::ostream& out, std::ostream& err, std::filesystem::path folder = {});

    // The whole run over the arguments after the program name; returns the exit code.
    // After an error no image is written (nor sent to standard output), and the images of
    // the last good run stay as they were.
    int Run(const std::vector<std::string>& args);
    // The program's whole run over argv: also memory that runs out before Run begins (in
    // the copy of the arguments) ends with the message of a run out of memory.
    static int Main(int argc, char** argv, std::ostream& out, std::ostream& err);

    // Returns 1, or 0 when the usage text must be shown.
    int ParseCommandLine(const std::vector<std::string>& args);
    void PrintUsage();

    const CMemory& Memory() const { return m_memory; }
    const std::vector<FileArgument>& Files() const { return m_files; }
    const std::string& OutputName() const { return m_output; }
    const std::string& ModelName() const { return m_model; }
    bool DefinitionFiles() const { return m_definitionFiles; }

private:
    // Run after the command line: definition files, model, objects and images.
    int Link();
    std::filesystem::path Resolve(const std::string& name) const;
    // Hands what waits for standard output to the system, keeping the cause of a failure.
    void FlushOut();
    // False after the message when standard output refused some of what it was given.
    bool StandardOutputTookAll();
    void ReportOpenFailure(const char* format, const std::string& name, int error);
    // Opens a file to read; returns 0 after the message when it cannot be read.
    int OpenForReading(const std::string& name, std::ifstream& in);
    // Runs read over an open file; false after the message when the file could not be
    // read to its end.
    bool ReadWhole(const std::string& name, std::ifstream& in, const std::function<void()>& read);
    // False, after saying so, when an image name stands for an input or another image.
    bool ImagesSpareInputs(const std::vector<std::string>& names);
    // Sends every block with data down standard output, or makes its image file whole
    // beside the old one; returns the exit code of the writing (0 when all went well).  No
    // image is made over an input, and none is put in place here.
    int WriteImages();
    // Puts the image files made by WriteImages in place together; the exit code.
    int PutImagesInPlace();

    std::ostream& m_out;
    int m_outError = 0;  // errno when standard output first refused what it was given
    std::ostream& m_err;
    std::filesystem::path m_folder;
    std::vector<FileArgument> m_files;
    std::string m_output;
    bool m_hasOutput = false;
    std::string m_model;
    bool m_definitionFiles = false;
    CMemoryModels m_models;
    CMemory m_memory;
    // The images without an output name go down standard output through this.
    plat::CStreamOutput m_imageStream;
    std::vector<std::unique_ptr<plat::CAtomicFile>> m_imageFiles;
    std::vector<std::string> m_imageNames;  // of the image files, in their order
    // The image stream and the image files: what went out, and the renames.
    plat::CRunOutputs m_outputs;
};

}  // namespace tulbar
