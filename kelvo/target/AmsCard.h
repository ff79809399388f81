#pragma once
// A SAMS-type memory card: 4 KB pages of up to 16 MB of RAM and EEPROM mapped into the
// processor's address space through 16 mapper registers, as an AMS, Super-AMS or
// Hyper-AMS card.  CRU output bits: 0 card on (registers visible), 1 mapping mode,
// 2 disable >0000->1FFF, 3 SAMS-compatible mode, 4 registers at >4000->5FFF,
// 6 disable >8000->83FF.  DIP switches: 1 allow >8000->83FF, 2 allow >0000->1FFF,
// 3 enable the memory expansion area.
#include "kelvo/target/Card.h"

class CAmsCard : public CCard {
public:
    enum CardType { typeAms = 0, typeSuperAms = 1, typeHyperAms = 2 };

    CAmsCard();

    int Init(int id, const std::string& name, int cruBase, int switchedOn,
             const std::string& file0, std::uint32_t size0, int type0,
             const std::string& file1, std::uint32_t size1, int type1) override;
    // Gives every RAM slot the next RAM chip number and every EEPROM slot the next
    // EEPROM chip number, both from 0 in slot order; empty slots get 0.
    void NumberSlots();

    int Decode(int address, int gromAddress) override;
    int ReadWord(int address, std::uint16_t& value, int* accessTime, int delta) override;
    int WriteWord(int address, std::uint16_t value, int* accessTime) override;
    // The page that serves the address; a page other than -1 goes into its mapper register.
    int SetPage(int address, int page) override;
    int ReadBlock(ByteString& out, int space, int address, int count, int page) override;
    int WriteBlock(const ByteString& data, int space, int address, int count, int page) override;
    void Serialize(plat::CArchive& ar, int apply) override;

    // Page bits that the card type keeps: >7F, >FF or >FFF.
    int PageMask() const;

    int m_cardType = typeHyperAms;
    int m_link1 = 1;
    int m_link2 = 0;
    // Per chip slot: 0 RAM (image 0), above 0 EEPROM (image 1), below 0 no chip.
    int m_slotType[16] = {};
    // Number of the chip within its image: it occupies 1 MB at index x >100000.
    int m_slotIndex[16] = {};
    std::uint16_t m_mapper[16] = {};

private:
    enum Area { areaNone, areaMapped, areaRegisters };

    int Bit(int n) const { return static_cast<int>((m_cruOut >> n) & 1); }
    // Which part of the card answers the address for the processor.
    Area ProcessorArea(int address) const;
    // The page the processor's mapping gives the address, masked by the card type.
    int MappedPage(int address) const;
    // Image (-1: no chip) and offset of page p at the address.
    int Place(int address, int page, std::uint32_t& offset) const;
    // Block access: moves (write) or fetches (read) pieces; bytes moved.
    int Transfer(ByteString* out, const ByteString* data, int space, int address, int count, int page);
};
