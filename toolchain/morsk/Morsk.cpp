#include "toolchain/morsk/Morsk.h"

#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace morsk {

namespace {

const char* const kUsage =
    "Utilisation :\n\n"
    "Morsk <fichier> [Options...]\n\n"
    "Options:\n"
    " -h             : Aide, liste des parametres (non)\n"
    " -v             : Version, donne la version de l'assembleur (non)\n\n"
    " -l [<fichier>] : Produit une liste (non)\n"
    " -o <fichier>   : Nom du fichier objet (stdout)\n"
    " -Ol            : Etiquette commence en colonne 1\n"
    " -Oe            : Restreindre les expressions au operateurs + et -\n"
    " -Oc            : Ce qui suit les arguments est traite en commentaire\n"
    " -Os            : Utilisation de ' comme delimiteur de chaine\n"
    " -A             : Pas de macros predefinies\n"
    " -P             : Traitement du preprocesseur seul\n"
    " -I <repert;...>: Liste des repertoires include\n"
    "\n"
    "Pour assembleur TI-99-4/A, -ti = -Olecs\n"
    "\n";

const char* const kEnter = "\n...Appuyez sur entree pour continuer...\n";
// After an error, when no output got anything: the object and the listing of the last good
// run are as they were, and standard output got nothing.
const char* const kNothingWritten = "Erreur : aucun fichier ecrit\n";
const char* const kNoMemory = "Erreur allocation memoire";

}  // namespace

CMorsk::CMorsk(std::istream& in, std::ostream& out, std::ostream& err, std::filesystem::path workDir)
    : m_in(in),
      m_out(out),
      m_err(err),
      m_workDir(std::move(workDir)),
      m_reader(err, m_workDir),
      m_object([this](std::string_view text) { m_slots[kObjectSlot].Write(text); }),
      m_reporter(*this),
      m_listing(*this),
      m_pre(*this),
      m_expr(*this),
      m_encoder(*this),
      m_asm(*this) {}

void CMorsk::Write(int slot, const std::string& text) {
    if (slot < 0)
        m_err << text;
    else if (slot < kSlots)
        m_slots[slot].Write(text);
}

bool CMorsk::ParseArguments(const std::vector<std::string>& args) {
    bool ok = true;
    // Whether a name follows; a -l may stand without one, a -o or -I that none follows
    // names nothing and is a parameter error.
    auto nextName = [&](std::size_t& i, std::string& into) {
        if (i + 1 >= args.size() || (!args[i + 1].empty() && args[i + 1][0] == '-')) return false;
        into = args[++i];
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h") {
            m_options |= OPT_HELP;
        } else if (a == "-v") {
            m_options |= OPT_VERSION;
        } else if (a == "-l") {
            m_options |= OPT_LISTING;
            nextName(i, m_listingName);
        } else if (a == "-o") {
            if (!nextName(i, m_objectName)) ok = false;
        } else if (a == "-ti") {
            m_options = static_cast<std::uint16_t>((m_options & ~OPT_LABEL_COLON) | OPT_PLUS_MINUS |
                                                   OPT_BLANK_COMMENT | OPT_QUOTE_STRINGS);
        } else if (a == "-I") {
            std::string list;
            if (!nextName(i, list)) ok = false;
            std::size_t start = 0;
            while (start <= list.size()) {
                std::size_t end = list.find_first_of(";:", start);
                if (end == std::string::npos) end = list.size();
                std::string dir = list.substr(start, end - start);
                if (!dir.empty()) {
                    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
                    m_includeDirs.push_back(dir);
                }
                start = end + 1;
            }
        } else if (a == "-A") {
            m_options |= OPT_NO_MACROS;
        } else if (a == "-P") {
            m_options |= OPT_PREPROCESS;
        } else if (a.rfind("-O", 0) == 0) {
            for (char c : a.substr(2)) {
                if (c == 'c') m_options |= OPT_BLANK_COMMENT;
                else if (c == 'e') m_options |= OPT_PLUS_MINUS;
                else if (c == 'l') m_options &= static_cast<std::uint16_t>(~OPT_LABEL_COLON);
                else if (c == 's') m_options |= OPT_QUOTE_STRINGS;
            }
        } else if (!a.empty() && a[0] == '-') {
            ok = false;
        } else {
            m_sources.push_back(a);
        }
    }
    return ok && !m_sources.empty();
}

std::string CMorsk::Prompt(const char* text, bool read) {
    m_err << text;
    m_err.flush();
    if (!read) return {};
    std::string line;
    if (!std::getline(m_in, line)) return {};
    if (line.size() > 253) line.resize(253);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
    return line;
}

void CMorsk::Interactive() {
    m_err << "Version : " << kVersion << "\n\n";
    std::string source;
    while (source.empty()) {
        source = Prompt("Nom du fichier a compiler :");
        // an input that has ended can give no name: stop asking
        if (source.empty() && !m_in) break;
    }
    if (!source.empty()) m_sources.push_back(source);
    m_objectName = Prompt("\nNom du fichier objet :");
    std::string listing = Prompt("\nNom du fichier listing :");
    if (!listing.empty()) {
        m_options |= OPT_LISTING;
        m_listingName = listing;
    }
    Prompt("\nOptions (O/N):", false);
    auto first = [](const std::string& s) { return s.empty() ? '\0' : s[0]; };
    char c = first(Prompt("\nPresence ':' pour les etiquettes (O):"));
    if (c == 'N' || c == 'n') m_options &= static_cast<std::uint16_t>(~OPT_LABEL_COLON);
    c = first(Prompt("\nRestreindre les expressions a +/- (N):"));
    if (c == 'O' || c == 'o') m_options |= OPT_PLUS_MINUS;
    c = first(Prompt("\nCommentaires marques par un espace (N):"));
    if (c == 'O' || c == 'o') m_options |= OPT_BLANK_COMMENT;
    c = first(Prompt("\nUtilisation de ' comme delimiteur de chaines (N):"));
    if (c == 'O' || c == 'o') m_options |= OPT_QUOTE_STRINGS;
}

void CMorsk::Usage() { m_err << kUsage; }

void CMorsk::WaitForEnter() {
    m_err << kEnter;
    m_err.flush();
    std::string line;
    std::getline(m_in, line);
}

void CMorsk::Credits() {
    WaitForEnter();
    m_err << kVersion << "\n\n"
          << "Morsk, assembleur GPL pour le TI-99/4A.\n"
          << "Ecrit pour la suite de developpement TI-99/4A de ce projet,\n"
          << "avec ses outils Kelvo, Tulbar, Quorin et Sporwyn.\n";
    WaitForEnter();
}

bool CMorsk::OutputsSpareInputs() {
    // Compared before anything is opened for writing, by what the names stand for: the
    // same file reached through "./", a link or a second name would be replaced as well.
    struct Output {
        const std::string& name;
        const char* what;
    };
    std::vector<Output> outputs;
    if (!m_objectName.empty()) outputs.push_back({m_objectName, "le fichier objet"});
    if ((m_options & OPT_LISTING) && !m_listingName.empty()) outputs.push_back({m_listingName, "la liste"});
    std::vector<std::filesystem::path> outputPaths, sourcePaths;
    for (const Output& output : outputs) outputPaths.push_back(plat::ResolveIn(m_workDir, output.name));
    for (const std::string& source : m_sources) sourcePaths.push_back(plat::ResolveIn(m_workDir, source));
    const std::vector<plat::NameClash> clashes = plat::FindNameClashes(outputPaths, sourcePaths);
    for (const plat::NameClash& clash : clashes) {
        m_err << "Erreur ouverture fichier " << outputs[clash.output].name << " : ";
        if (clash.input)
            m_err << "c'est le fichier source " << m_sources[clash.other] << ", il ne sera pas ecrase\n";
        else
            m_err << "c'est deja " << outputs[clash.other].what << ' ' << outputs[clash.other].name << "\n";
    }
    return clashes.empty();
}

void CMorsk::OpenOutputs() {
    m_includeDirs.push_back("./");
    // The files join the outputs in the order of their slots, which is the order they are
    // put in place.
    if (m_objectName.empty()) {
        m_slots[kObjectSlot].OpenStream(m_out);
        m_outputs.Add(m_slots[kObjectSlot].Stream());
    } else {
        std::string cause;
        if (m_slots[kObjectSlot].OpenFile(plat::ResolveIn(m_workDir, m_objectName).string(), cause)) {
            m_outputs.Add(m_slots[kObjectSlot].File());
        } else {
            m_err << "Erreur ouverture fichier " << m_objectName << " : " << cause << "\n";
            m_outputFailed = true;
        }
    }
    if ((m_options & OPT_LISTING) && !m_listingName.empty()) {
        std::string cause;
        if (m_slots[kListingSlot].OpenFile(plat::ResolveIn(m_workDir, m_listingName).string(), cause)) {
            m_outputs.Add(m_slots[kListingSlot].File());
        } else {
            m_err << "Erreur ouverture fichier " << m_listingName << " : " << cause << "\n";
            m_outputFailed = true;
        }
    }
}

bool CMorsk::Failed() const {
    return m_outputFailed || m_reporter.RunErrors() > 0 || m_reader.OpenFailures() > 0;
}

void CMorsk::DiscardAll() {
    m_reader.CloseAll();
    for (CSlot& slot : m_slots) slot.Discard();
}

void CMorsk::CloseAll() {
    m_reader.CloseAll();
    const std::string names[kSlots] = {{}, m_objectName.empty() ? "stdout" : m_objectName, m_listingName};
    // A file the run included or copied may be named like an output only now that it
    // has been read: the output is not put in its place.
    std::vector<std::filesystem::path> outputs, inputs;
    for (int slot = 0; slot < kSlots; ++slot) outputs.push_back(m_slots[slot].IsFile() ? m_slots[slot].Name() : "");
    for (const CSourceReader::Input& input : m_reader.Inputs()) inputs.push_back(input.path);
    for (const plat::NameClash& clash : plat::FindNameClashes(outputs, inputs)) {
        if (!clash.input || !m_slots[clash.output].IsOpen()) continue;
        m_err << "Erreur ecriture fichier " << names[clash.output] << " : c'est le fichier source "
              << m_reader.Inputs()[clash.other].name << ", il ne sera pas ecrase\n";
        m_slots[clash.output].Discard();
        m_outputFailed = true;
    }
    // After an error neither the object nor the listing is written, nor anything sent to
    // standard output: a make that comes again finds the outputs older than the source
    // and runs the assembly again.  The errors are on the standard error stream.  Only an
    // output that is no regular file (a pipe, a terminal) may have had some already.
    // The files are made whole on the disk first, and then standard output, which cannot
    // be taken back, gets the object: a file that does not reach the disk, or standard
    // output refusing the object, leaves every file as it was.  Only then are the files
    // put in place, together, with no signal landing between their renames.
    for (bool files : {true, false}) {
        for (int slot = 0; slot < kSlots && !Failed(); ++slot) {
            std::string cause;
            if (m_slots[slot].IsFile() != files || m_slots[slot].Finish(cause)) continue;
            m_err << "Erreur ecriture fichier " << names[slot] << " : " << cause << "\n";
            m_outputFailed = true;
        }
    }
    if (Failed()) {
        DiscardAll();
        if (!m_outputs.Written()) m_err << kNothingWritten;
        return;
    }
    // Every file that joined the outputs is still open and finished here, none having failed:
    // they are these, in the same order.
    std::vector<int> fileSlots;
    for (int slot = 0; slot < kSlots; ++slot)
        if (m_slots[slot].IsFile()) fileSlots.push_back(slot);
    // A rename that fails stops there: the files renamed before it stay new.  It is named
    // before a Ctrl+C that came during the renames ends the run.
    const std::size_t renamed = m_outputs.PutInPlace([&](std::size_t failed) {
        const int slot = fileSlots[failed];
        m_err << "Erreur ecriture fichier " << names[slot] << " : " << std::strerror(m_slots[slot].File().Error())
              << "\n";
        if (!m_outputs.Written()) m_err << kNothingWritten;
        m_err.flush();
    });
    if (renamed < fileSlots.size()) m_outputFailed = true;
    // Closes them; a file that was not renamed keeps its old contents.
    for (CSlot& slot : m_slots) slot.Discard();
}

void CMorsk::Preprocess(const std::string& source) {
    m_reader.Push(source);
    m_err << "Pre-Assemblage : " << source << "\n";
    m_asm.BeginPass(0);
    std::string line;
    while (m_pre.NextLine(line)) Write(kObjectSlot, line + "\n");
    m_reader.CloseAll();
    CSlot* target = (m_options & OPT_LISTING) ? &m_slots[kListingSlot] : &m_slots[kObjectSlot];
    m_listing.ListMacros(target->IsOpen() ? target : nullptr);
    m_symbols.Clear();
    m_macros.Clear();
}

bool CMorsk::Assemble(const std::string& source) {
    m_err << "Assemblage : " << source << "\n";
    CSlot* listing = (m_options & OPT_LISTING) && m_slots[kListingSlot].IsOpen() ? &m_slots[kListingSlot] : nullptr;
    for (int pass = 1; pass <= 2; ++pass) {
        m_reader.Push(source);
        m_err << "Passe no " << pass << "\n";
        m_asm.BeginPass(pass);
        std::string line;
        while (!m_asm.Ended() && m_pre.NextLine(line)) m_asm.AssembleLine(line);
        m_asm.EndPass(pass);
        if (pass == 1) {
            if (m_options & OPT_LISTING)
                m_listing.ListUndefined(listing ? listing : &m_slots[kListingSlot]);
            else
                m_listing.ListUndefined(nullptr);
        }
        if (m_reporter.Errors() > 0) return false;
        if (pass == 1) {
            m_listing.ListMacros(listing);
            m_listing.ListSymbols(listing);
        }
        m_reader.CloseAll();
        m_macros.Clear();
    }
    m_symbols.Clear();
    return true;
}

namespace {
// written: whether an output got some of the run before memory ran out.
int ReportOutOfMemory(std::ostream& err, const char* what, bool written) {
    err << what << ": " << std::strerror(ENOMEM) << "\n";
    if (!written) err << kNothingWritten;
    return CMorsk::kExitNoMemory;
}
}  // namespace

int CMorsk::Main(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
    // Without the room no exception could be made to say that memory ran out.
    if (plat::KeepRoomToReportOutOfMemory()) {
        try {
            const std::vector<std::string> args(argv + 1, argv + argc);
            return CMorsk(in, out, err).Run(args);
        } catch (const std::bad_alloc&) {
            // Before Run: in the copy of the arguments or in the assembler's own tables.
        }
    }
    return ReportOutOfMemory(err, kNoMemory, false);
}

int CMorsk::Run(const std::vector<std::string>& args) {
    try {
        return RunUnguarded(args);
    } catch (const std::bad_alloc& e) {
        // Memory that runs out, most likely for a table that cannot grow: what the run made
        // is thrown away, temporary files too.
        DiscardAll();
        const bool table = dynamic_cast<const CTableAllocationError*>(&e) != nullptr;
        return ReportOutOfMemory(m_err, table ? e.what() : kNoMemory, m_outputs.Written());
    }
}

int CMorsk::RunUnguarded(const std::vector<std::string>& args) {
    m_options = OPT_LABEL_COLON;
    bool ok = true;
    if (args.empty()) {
        Interactive();
        ok = !m_sources.empty();
    } else {
        ok = ParseArguments(args);
        if (m_options & OPT_VERSION) m_err << "Version : " << kVersion << "\n\n";
    }
    if (!ok) m_err << "Erreur dans les parametres\n\n";
    if (!ok || (m_options & OPT_HELP)) Usage();
    if (m_options & OPT_HELP) Credits();
    if (!ok) return kExitParameters;
    if (m_options & OPT_HELP) return 0;

    if (!OutputsSpareInputs()) {
        m_err << kNothingWritten;
        return kExitError;
    }
    OpenOutputs();
    for (const std::string& source : m_sources) {
        if (m_options & OPT_PREPROCESS) {
            Preprocess(source);
        } else if (!Assemble(source)) {
            break;
        }
    }
    CloseAll();
    return Failed() ? kExitError : 0;
}

}  // namespace morsk
