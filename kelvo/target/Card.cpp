/*
 * Gives a simulated device the behaviour it has when it overrides nothing: while switched on it
 * answers every address without memory behind it, keeps two 32-bit CRU registers, and stores its
 * settings in a workspace record. Word accesses first call the virtual Decode, which leaves an
 * image and an offset in the fields for the access to use. Loading takes two stages: the record is
 * read whole into a CardRecord and reaches the device only when the archive has not failed.
 */
#include "kelvo/target/Card.h"

#include "platform/Archive.h"

CCard::CCard() { CCard::Reset(3); }

CCard::~CCard() {
    m_images[0].Close();
    m_images[1].Close();
    m_pPage.reset();
}

int CCard::Tick(int, std::int64_t) { return 0; }

int CCard::GetInterruptLines() { return 0; }

// A soft reset (kind 0) keeps the CRU output bits, while the other kinds clear them. The input
// bits are left alone in every case.
void CCard::Reset(int kind) {
    if (kind != 0) m_cruOut = 0;
}

int CCard::Decode(int, int) {
    if (m_switchedOn < 1) return 0;
    // With no image selected, ReadWord answers without touching value and WriteWord drops the
    // word. A device with memory must override Decode and set both fields.
    m_image = -1;
    m_offset = 0;
    return 1;
}

int CCard::ReadWord(int address, std::uint16_t& value, int* accessTime, int) {
    if (!Decode(address, -1)) return 0;
    if (m_image >= 0) {
        const CChip& chip = m_images[m_image];
        // The high byte comes first, so bytes >12 >34 read as >1234. A word that does not fit
        // inside the image reads as >FFFF, yet the device still answers.
        if (chip.WordFits(m_offset))
            value = static_cast<std::uint16_t>(chip.Bytes()[m_offset] << 8 | chip.Bytes()[m_offset + 1]);
        else
            value = 0xFFFF;
    }
    // The time is only ever raised, so a variable passed through several devices ends with the
    // slowest of them.
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    return 1;
}

int CCard::WriteWord(int address, std::uint16_t value, int* accessTime) {
    if (!Decode(address, -1)) return 0;
    if (m_image >= 0) {
        CChip& chip = m_images[m_image];
        // For any other chip type, or a word past the end, the write is swallowed: the device
        // still answers 1 and charges its access time.
        if ((chip.m_type == CChip::ram || chip.m_type == CChip::nvRam) &&
            chip.WordFits(m_offset)) {
            chip.Bytes()[m_offset] = static_cast<std::uint8_t>(value >> 8);
            chip.Bytes()[m_offset + 1] = static_cast<std::uint8_t>(value);
            chip.m_dirty = 1;
        }
    }
    if (accessTime && *accessTime < m_accessTime) *accessTime = m_accessTime;
    return 1;
}

int CCard::CruWrite(int cruAddress, int value, int bitCount, int side) {
    // The low byte of the address is masked off before the compare, so a base that is not a
    // multiple of >100 never matches.
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    const int bit = (cruAddress / 2) & 31;
    // Address >1104 gives bit 2, and a bitCount of 3 then gives the mask >1C. The 64-bit
    // arithmetic lets a field run past bit 31; the cast back to 32 bits drops the excess instead
    // of wrapping it to bit 0.
    const std::uint64_t mask = ((1ull << bitCount) - 1) << bit;
    const std::uint64_t bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) << bit) & mask;
    if (side)
        m_cruOut = static_cast<std::uint32_t>((m_cruOut & ~mask) | bits);
    else
        m_cruIn = static_cast<std::uint32_t>((m_cruIn & ~mask) | bits);
    return 1;
}

int CCard::CruRead(int cruAddress, int& value, int bitCount, int side) {
    if ((cruAddress & 0xFF00) != m_cruBase) return 0;
    const int bit = (cruAddress / 2) & 31;
    const std::uint32_t bits = side ? m_cruOut.Value() : m_cruIn.Value();
    // Bits past 31 read as 0: 16 bits asked for from bit 24 bring only eight real ones.
    value = static_cast<int>((bits >> bit) & ((1u << bitCount) - 1));
    return 1;
}

int CCard::SetPage(int, int page) {
    const int old = m_page;
    if (page != -1) m_page = page;
    return old;
}

int CCard::UpdateInterrupt(int) { return 0; }

int CCard::ReadBlock(ByteString&, int, int, int, int) { return 0; }

int CCard::WriteBlock(const ByteString&, int, int, int, int) { return 0; }

void CCard::Serialize(plat::CArchive& ar, int apply) { SerializeCard(ar, apply); }

int CCard::Init(int id, const std::string& name, int cruBase, int switchedOn,
                const std::string& file0, std::uint32_t size0, int type0,
                const std::string& file1, std::uint32_t size1, int type1) {
    m_switchedOn = switchedOn;
    m_name = name;
    m_cruBase = static_cast<std::uint16_t>(cruBase);
    m_id = id;
    // Only the first two images are linked here; the other six stay as they were.
    m_images[0].Link(type0, file0, size0);
    m_images[1].Link(type1, file1, size1);
    return 1;
}

void CCard::SetFolder(const std::filesystem::path& folder) {
    for (CChip& chip : m_images) chip.SetFolder(folder);
}

// The order and widths written here are the record format, so LoadCard must read exactly the same
// sequence. All eight images are written, used or not, which keeps the number of fields fixed.
void CCard::StoreCard(plat::CArchive& ar) const {
    ar.WriteString(m_name);
    ar.WriteValue<std::int32_t>(m_id);
    ar.WriteValue<std::uint16_t>(m_cruBase);
    ar.WriteValue<std::int32_t>(m_switchedOn);
    for (int d : m_dip) ar.WriteValue<std::int32_t>(d);
    ar.WriteValue<std::int32_t>(m_accessTime);
    for (const CChip& chip : m_images) {
        ar.WriteString(chip.m_fileName);
        ar.WriteValue<std::uint32_t>(chip.m_size);
        ar.WriteValue<std::int32_t>(chip.m_type);
    }
}

CCard::CardRecord CCard::LoadCard(plat::CArchive& ar) const {
    CardRecord r;
    r.name = ar.ReadString();
    r.id = ar.ReadValue<std::int32_t>();
    r.cruBase = ar.ReadValue<std::uint16_t>();
    r.switchedOn = ar.ReadValue<std::int32_t>();
    for (int& d : r.dip) d = ar.ReadValue<std::int32_t>();
    r.accessTime = ar.ReadValue<std::int32_t>();
    for (int i = 0; i < 8; ++i) {
        r.files[i] = ar.ReadString();
        r.sizes[i] = ar.ReadValue<std::uint32_t>();
        r.types[i] = ar.ReadValue<std::int32_t>();
        // No card addresses more; a larger size is a damaged record, which must not
        // make the image ask for gigabytes.
        if (r.sizes[i] > kMaxImageSize) ar.SetFailed();
    }
    return r;
}

void CCard::ApplyCard(const CardRecord& r) {
    m_name = r.name;
    m_id = r.id;
    m_cruBase = r.cruBase;
    m_switchedOn = r.switchedOn;
    for (int i = 0; i < 4; ++i) m_dip[i] = r.dip[i];
    m_accessTime = r.accessTime;
    for (int i = 0; i < 8; ++i) {
        CChip& chip = m_images[i];
        chip.m_fileName = r.files[i];
        chip.m_size = r.sizes[i];
        chip.m_type = r.types[i];
        // The storage follows the recorded size so that accesses up to it work.
        if (chip.Length() != r.sizes[i]) chip.SetLength(r.sizes[i]);
        // Contents come from the file only for these three types; for the others no file is read
        // here.
        if (r.types[i] == CChip::rom || r.types[i] == CChip::eeprom || r.types[i] == CChip::nvRam)
            chip.LoadFile(r.files[i], r.sizes[i]);
    }
}

void CCard::SerializeCard(plat::CArchive& ar, int apply) {
    if (ar.IsStoring()) {
        StoreCard(ar);
        return;
    }
    // The record is read even when apply is 0, so that the archive stands behind it for whatever
    // is read next.
    const CardRecord record = LoadCard(ar);
    if (apply && !ar.Failed()) ApplyCard(record);
}
