#include "toolchain/morsk/Morsk.h"

#include "platform/Files.h"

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
    auto nextName = [&](std::size_t& i, std::string& into) {
        if (i + 1 < args.size() && (args[i + 1].empty() || args[i + 1][0] != '-')) into = args[++i];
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
            nextName(i, m_objectName);
        } else if (a == "-ti") {
            m_options = static_cast<std::uint16_t>((m_options & ~OPT_LABEL_COLON) | OPT_PLUS_MINUS |
                                                   OPT_BLANK_COMMENT | OPT_QUOTE_STRINGS);
        } else if (a == "-I") {
            std::string list;
            nextName(i, list);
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
    bool spared = true;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::filesystem::path path = plat::ResolveIn(m_workDir, outputs[i].name);
        for (const std::string& source : m_sources) {
            if (!plat::SameFile(path, plat::ResolveIn(m_workDir, source))) continue;
            m_err << "Erreur ouverture fichier " << outputs[i].name << " : c'est le fichier source " << source
                  << ", il ne sera pas ecrase\n";
            spared = false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (!plat::SameFile(path, plat::ResolveIn(m_workDir, outputs[j].name))) continue;
            m_err << "Erreur ouverture fichier " << outputs[i].name << " : c'est deja " << outputs[j].what << ' '
                  << outputs[j].name << "\n";
            spared = false;
        }
    }
    return spared;
}

void CMorsk::OpenOutputs() {
    m_includeDirs.push_back("./");
    if (m_objectName.empty()) {
        m_slots[kObjectSlot].OpenStream(m_out);
    } else {
        std::string cause;
        if (!m_slots[kObjectSlot].OpenFile(plat::ResolveIn(m_workDir, m_objectName).string(), cause)) {
            m_err << "Erreur ouverture fichier " << m_objectName << " : " << cause << "\n";
            m_outputFailed = true;
        }
    }
    if ((m_options & OPT_LISTING) && !m_listingName.empty()) {
        std::string cause;
        if (!m_slots[kListingSlot].OpenFile(plat::ResolveIn(m_workDir, m_listingName).string(), cause)) {
            m_err << "Erreur ouverture fichier " << m_listingName << " : " << cause << "\n";
            m_outputFailed = true;
        }
    }
}

bool CMorsk::Failed() const {
    return m_outputFailed || m_reporter.RunErrors() > 0 || m_reader.OpenFailures() > 0;
}

void CMorsk::CloseAll() {
    m_reader.CloseAll();
    const std::string names[kSlots] = {{}, m_objectName.empty() ? "stdout" : m_objectName, m_listingName};
    // A file the run included or copied may be named like an output only now that it
    // has been read: the output is not put in its place.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!m_slots[slot].IsFile()) continue;
        for (const CSourceReader::Input& input : m_reader.Inputs()) {
            if (!plat::SameFile(m_slots[slot].Name(), input.path)) continue;
            m_err << "Erreur ecriture fichier " << names[slot] << " : c'est le fichier source " << input.name
                  << ", il ne sera pas ecrase\n";
            m_slots[slot].Discard();
            m_outputFailed = true;
            break;
        }
    }
    // The object of a run with errors would be linked as if it were sound: the file keeps
    // the object of the last good run.  The listing shows the errors and is written.
    if (Failed() && m_slots[kObjectSlot].IsFile()) m_slots[kObjectSlot].Discard();
    // An output that did not all reach the disk is told like one that could not be
    // opened; a named file then keeps what it held before the run.
    for (int slot = 0; slot < kSlots; ++slot) {
        std::string cause;
        if (!m_slots[slot].Close(cause)) {
            m_err << "Erreur ecriture fichier " << names[slot] << " : " << cause << "\n";
            m_outputFailed = true;
        }
    }
    m_out.flush();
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

int CMorsk::Run(const std::vector<std::string>& args) {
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
    if (!ok) return 2;
    if (m_options & OPT_HELP) return 0;

    if (!OutputsSpareInputs()) return kExitError;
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
