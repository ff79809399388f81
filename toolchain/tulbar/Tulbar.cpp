#include "toolchain/tulbar/Tulbar.h"

#include "platform/Files.h"
#include "toolchain/tulbar/Format.h"
#include "toolchain/tulbar/Linker.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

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

}  // namespace

CTulbar::CTulbar(std::ostream& out, std::ostream& err, std::filesystem::path folder)
    : m_out(out), m_err(err), m_folder(std::move(folder)), m_memory(err) {}

void CTulbar::PrintUsage() {
    for (const char* line : kUsage) m_err << line;
}

int CTulbar::ParseCommandLine(const std::vector<std::string>& args) {
    bool nextIsDefinition = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o") {
            if (m_hasOutput || i + 1 >= args.size()) return 0;
            m_output = args[++i];
            m_hasOutput = true;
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
    return m_files.empty() ? 0 : 1;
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

void CTulbar::FlushOut() {
    if (!m_out) return;
    errno = 0;
    if (!m_out.flush()) m_outError = errno;
}

int CTulbar::Run(const std::vector<std::string>& args) {
    if (!ParseCommandLine(args)) {
        PrintUsage();
        return kExitFailure;
    }

    // Definition files come first wherever they stand: the model depends on them.
    for (const FileArgument& file : m_files) {
        if (!file.definition) continue;
        std::ifstream in;
        if (!OpenForReading(file.name, in)) return kExitFailure;
        m_models.ReadDefinitionFile(in, m_err);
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
        linker.LoadFile(in);
    }

    // The images of a run with load errors are still written, to be looked at; the exit
    // code keeps a build from going on with them.
    if (const int code = WriteImages(); code != 0) return code;
    // The table, and the images without an output name, went to standard output: a full
    // disk or a closed pipe behind it is a file that could not be written.
    FlushOut();
    if (!m_out) {
        ReportOpenFailure(kCannotWrite, "stdout", m_outError);
        return kExitFailure;
    }
    return m_models.Errors() > 0 || linker.Errors() > 0 ? kExitError : 0;
}

bool CTulbar::ImagesSpareInputs(const std::vector<std::string>& names) {
    // By what the names stand for: "./", a link or a second name reach the same file.
    bool spared = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::filesystem::path path = Resolve(names[i]);
        for (const FileArgument& file : m_files) {
            if (!plat::SameFile(path, Resolve(file.name))) continue;
            m_err << Format(kCannotWrite, names[i].c_str()) << " c'est le fichier d'entree " << file.name
                  << ", il ne sera pas ecrase\n";
            spared = false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (!plat::SameFile(path, Resolve(names[j]))) continue;
            m_err << Format(kCannotWrite, names[i].c_str()) << " c'est deja le fichier " << names[j] << "\n";
            spared = false;
        }
    }
    return spared;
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

    // The images are put in place together once all of them are whole: an image that
    // cannot be made leaves the images of an earlier run as they were, not half replaced.
    std::vector<std::unique_ptr<plat::CAtomicFile>> files;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const MemoryBlock& block = m_memory.Block(slots[k]);
        const std::string& name = names[k];
        const unsigned size = block.ImageSize();
        m_err << Format("Fichier %s = >%4.4x (%d octets)\n", name.c_str(), block.low, static_cast<int>(size));

        std::string image;
        image.reserve(6 + size);
        const unsigned header[3] = {k + 1 < slots.size() ? 1u : 0u, block.low, size};
        for (unsigned word : header) {
            image += static_cast<char>((word >> 8) & 0xFF);
            image += static_cast<char>(word & 0xFF);
        }
        image.append(reinterpret_cast<const char*>(block.data.data()) + (block.low - block.base), size);

        if (!m_hasOutput) {
            m_out.write(image.data(), static_cast<std::streamsize>(image.size()));
            FlushOut();
            continue;
        }
        auto file = std::make_unique<plat::CAtomicFile>();
        if (!file->Open(Resolve(name)) || !file->Write(image)) {
            ReportOpenFailure(kCannotWrite, name, file->Error());
            return kExitFailure;
        }
        files.push_back(std::move(file));
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!files[k]->Commit()) {
            ReportOpenFailure(kCannotWrite, names[k], files[k]->Error());
            return kExitFailure;
        }
    }
    return 0;
}

}  // namespace tulbar
