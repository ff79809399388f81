#include "toolchain/tulbar/Tulbar.h"

#include "platform/Files.h"
#include "toolchain/tulbar/Format.h"
#include "toolchain/tulbar/Linker.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>

namespace tulbar {

namespace {

const char* const kUsage[] = {
    "Utilisation :\n",
    " Tulbar <fichier>... [-o fichier_sortie] [options...]\n",
    "\nOptions :\n",
    " -d <fichier> : Fichier de definition\n",
    " -m <modele>  : Modele memoire\n",
    "\nModeles memoires prédéfinis\n",
    "    MM        : Modele memoire : Mini-memoire\n",
    "    EA        : Modele memoire : Editeur/Assembleur\n",
    "    EXTB      : Modele memoire : Basic Etendu\n",
    "    GPL       : Modele memoire : GROMs\n",
    "    DSR       : Modele memoire : DSR\n",
};

const char kCannotRead[] = "Erreur ; ne peut ouvrir le fichier %s en lecture :";
const char kCannotWrite[] = "Erreur ; ne peut ouvrir le fichier %s en ecriture :";
// After an error, when no image went out: the images of the last good run are all as they
// were.
const char kNothingWritten[] = "Erreur ; aucun fichier ecrit\n";

void ReportOutOfMemory(std::ostream& err) {
    err << "Erreur ; memoire insuffisante : " << std::strerror(ENOMEM) << '\n';
}

}  // namespace

CTulbar::CTulbar(std::ostream& out, std::ostream& err, std::filesystem::path folder)
    : m_out(out), m_err(err), m_folder(std::move(folder)), m_memory(err), m_imageStream(out) {
    m_outputs.Add(m_imageStream);
}

void CTulbar::PrintUsage() {
    for (const char* line : kUsage) m_err << line;
}

int CTulbar::ParseCommandLine(const std::vector<std::string>& args) {
    bool nextIsDefinition = false;
    bool outputGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o") {
            if (outputGiven || i + 1 >= args.size()) return 0;
            outputGiven = true;
            m_output = args[++i];
            // An empty name is no name: the images go to standard output.
            m_hasOutput = !m_output.empty();
        } else if (arg == "-m") {
            if (i + 1 >= args.size()) return 0;
            m_model = args[++i];
        } else if (arg == "-d") {
            nextIsDefinition = true;
            m_definitionFiles = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return 0;
        } else {
            m_files.push_back({arg, nextIsDefinition});
            nextIsDefinition = false;
        }
    }
    // A -d that no file name follows would link against an empty model.
    return m_files.empty() || nextIsDefinition ? 0 : 1;
}

std::filesystem::path CTulbar::Resolve(const std::string& name) const {
    return plat::ResolveIn(m_folder, name);
}

void CTulbar::ReportOpenFailure(const char* format, const std::string& name, int error) {
    m_err << Format(format, name.c_str()) << ' ' << (error ? std::strerror(error) : "erreur d'entree-sortie")
          << '\n';
}

int CTulbar::OpenForReading(const std::string& name, std::ifstream& in) {
    const std::filesystem::path path = Resolve(name);
    if (const char* reason = plat::NotARegularFile(path)) {
        m_err << Format(kCannotRead, name.c_str()) << ' ' << reason << '\n';
        return 0;
    }
    errno = 0;
    in.open(path, std::ios::binary);
    if (!in) {
        ReportOpenFailure(kCannotRead, name, errno);
        return 0;
    }
    return 1;
}

bool CTulbar::ReadWhole(const std::string& name, std::ifstream& in, const std::function<void()>& read) {
    // A stream that breaks off (a read error, a line too long for the memory left) would
    // only end the loop that reads it, as the end of the file does, and the run would go
    // on with part of the file: it throws instead.  Memory that runs out goes on up.
    in.exceptions(std::ios::badbit);
    try {
        read();
    } catch (const std::ios_base::failure&) {
        ReportOpenFailure(kCannotRead, name, EIO);
        return false;
    }
    return true;
}

void CTulbar::FlushOut() {
    if (!m_out) return;
    errno = 0;
    if (!m_out.flush()) m_outError = errno;
}

int CTulbar::Main(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // Without the room no exception could be made to say that memory ran out.
    if (plat::KeepRoomToReportOutOfMemory()) {
        try {
            const std::vector<std::string> args(argv + 1, argv + argc);
            return CTulbar(out, err).Run(args);
        } catch (const std::bad_alloc&) {
            // Before Run: in the copy of the arguments or in the tables the run starts with.
        }
    }
    ReportOutOfMemory(err);
    err << kNothingWritten;
    return kExitFailure;
}

int CTulbar::Run(const std::vector<std::string>& args) {
    int code = 0;
    try {
        if (!ParseCommandLine(args)) {
            PrintUsage();
            return kExitFailure;
        }
        code = Link();
        // Only the renames are left, and a failed one ends the run's messages itself.
        if (code == 0)
            code = PutImagesInPlace();
        else if (!m_outputs.Written())
            m_err << kNothingWritten;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(m_err);
        if (!m_outputs.Written()) m_err << kNothingWritten;
        code = kExitFailure;
    }
    // An image file that was not put in place is thrown away, its temporary file too.
    for (const std::unique_ptr<plat::CAtomicFile>& file : m_imageFiles) file->Discard();
    return code;
}

int CTulbar::Link() {
    // Definition files come first wherever they stand: the model depends on them.
    for (const FileArgument& file : m_files) {
        if (!file.definition) continue;
        std::ifstream in;
        if (!OpenForReading(file.name, in)) return kExitFailure;
        if (!ReadWhole(file.name, in, [&] { m_models.ReadDefinitionFile(in, m_err); })) return kExitFailure;
    }

    m_models.SelectModel(m_model, m_definitionFiles, m_err);
    m_models.BuildBlocks(m_memory, m_out, m_err);
    // Before any message: the standard error stream may flush standard output, and the
    // cause of a failure would be lost.
    FlushOut();
    CLinker linker(m_models, m_memory, m_err);
    linker.PrepareSymbols();

    for (const FileArgument& file : m_files) {
        if (file.definition) continue;
        std::ifstream in;
        if (!OpenForReading(file.name, in)) return kExitFailure;
        if (!ReadWhole(file.name, in, [&] { linker.LoadFile(in); })) return kExitFailure;
    }

    // The images of a run with load errors are not written: newer than its objects, a
    // broken image would pass for up to date with the next make.  The images of the last
    // good run stay as they were.
    if (m_models.Errors() > 0 || linker.Errors() > 0) return kExitError;
    // The table went to standard output: a full disk or a closed pipe behind it is a file
    // that could not be written, known before any image is, and the run writes none.
    if (!StandardOutputTookAll()) return kExitFailure;
    if (const int code = WriteImages(); code != 0) return code;
    // And so are the images without an output name, which went down it one by one.
    return StandardOutputTookAll() ? 0 : kExitFailure;
}

bool CTulbar::StandardOutputTookAll() {
    if (m_out) return true;
    ReportOpenFailure(kCannotWrite, "stdout", m_outError);
    return false;
}

bool CTulbar::ImagesSpareInputs(const std::vector<std::string>& names) {
    std::vector<std::filesystem::path> images, inputs;
    for (const std::string& name : names) images.push_back(Resolve(name));
    for (const FileArgument& file : m_files) inputs.push_back(Resolve(file.name));
    const std::vector<plat::NameClash> clashes = plat::FindNameClashes(images, inputs);
    for (const plat::NameClash& clash : clashes) {
        m_err << Format(kCannotWrite, names[clash.output].c_str());
        if (clash.input)
            m_err << " c'est le fichier d'entree " << m_files[clash.other].name << ", il ne sera pas ecrase\n";
        else
            m_err << " c'est deja le fichier " << names[clash.other] << "\n";
    }
    return clashes.empty();
}

int CTulbar::WriteImages() {
    std::vector<int> slots;
    for (int slot = 0; slot < CMemory::kSlots; ++slot)
        if (m_memory.Block(slot).HasData()) slots.push_back(slot);

    // Every name is known once the blocks are: all are checked before the first image.
    std::vector<std::string> names;
    for (std::size_t k = 1; k <= slots.size(); ++k)
        names.push_back(!m_hasOutput ? std::string()
                        : k == 1     ? m_output
                                     : Format("%s.%d", m_output.c_str(), static_cast<int>(k)));
    if (m_hasOutput && !ImagesSpareInputs(names)) return kExitError;

    // Every image is made whole on the disk before the first is put in place: one that
    // cannot be made leaves all the images of the last good run as they were.
    std::vector<std::string> images;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const MemoryBlock& block = m_memory.Block(slots[k]);
        const unsigned size = block.ImageSize();
        std::string image;
        image.reserve(6 + size);
        const unsigned header[3] = {k + 1 < slots.size() ? 1u : 0u, block.low, size};
        for (unsigned word : header) {
            image += static_cast<char>((word >> 8) & 0xFF);
            image += static_cast<char>(word & 0xFF);
        }
        image.append(reinterpret_cast<const char*>(block.data.data()) + (block.low - block.base), size);
        images.push_back(std::move(image));
    }

    for (std::size_t k = 0; k < slots.size(); ++k) {
        const MemoryBlock& block = m_memory.Block(slots[k]);
        m_err << Format("Fichier %s = >%4.4x (%d octets)\n", names[k].c_str(), block.low,
                        static_cast<int>(block.ImageSize()));
        if (!m_hasOutput) {
            // Standard output cannot be taken back: what went out stays out.
            if (!m_imageStream.Write(images[k]) && m_outError == 0) m_outError = m_imageStream.Error();
            continue;
        }
        // It joins the outputs before it is opened: a pipe or a device keeps what a write
        // gave it, even when a later image fails.
        m_imageFiles.push_back(std::make_unique<plat::CAtomicFile>());
        plat::CAtomicFile& file = *m_imageFiles.back();
        m_outputs.Add(file);
        m_imageNames.push_back(names[k]);
        if (!file.Open(Resolve(names[k])) || !file.Write(images[k])) {
            ReportOpenFailure(kCannotWrite, names[k], file.Error());
            return kExitFailure;
        }
    }
    for (std::size_t k = 0; k < m_imageFiles.size(); ++k) {
        if (!m_imageFiles[k]->Finish()) {
            ReportOpenFailure(kCannotWrite, names[k], m_imageFiles[k]->Error());
            return kExitFailure;
        }
    }
    return 0;
}

int CTulbar::PutImagesInPlace() {
    // Only renames are left, and a signal does not come between them: Ctrl+C leaves all
    // the new images.  A rename that fails (a disk error) stops there, the images before
    // it new, and is named before a signal that came meanwhile ends the run, and so is the
    // line saying that nothing was written when nothing went anywhere.
    const std::size_t renamed = m_outputs.PutInPlace([&](std::size_t failed) {
        ReportOpenFailure(kCannotWrite, m_imageNames[failed], m_imageFiles[failed]->Error());
        if (!m_outputs.Written()) m_err << kNothingWritten;
        m_err.flush();
    });
    return renamed < m_imageFiles.size() ? kExitFailure : 0;
}

}  // namespace tulbar
