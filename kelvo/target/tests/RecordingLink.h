#pragma once
// A byte link that records every byte sent and answers receives from a queue; failAt
// makes the send of that byte (counted from 0) and every later one fail.
#include <deque>
#include <vector>

#include "kelvo/target/PioLink.h"

class CRecordingLink : public CPioLink {
public:
    int Open(int) override { return 1; }
    int SendByte(int data, int) override {
        if (failAt >= 0 && static_cast<int>(sent.size()) >= failAt) return 0;
        sent.push_back(static_cast<std::uint8_t>(data));
        return 1;
    }
    int ReceiveByte() override {
        if (replies.empty()) return -1;
        const int b = replies.front();
        replies.pop_front();
        return b;
    }
    void Reply(std::initializer_list<int> bytes) { replies.insert(replies.end(), bytes); }
    void ReplyWords(std::initializer_list<int> words) {
        for (int w : words) Reply({(w >> 8) & 0xFF, w & 0xFF});
    }

    std::vector<std::uint8_t> sent;
    std::deque<int> replies;
    int failAt = -1;
};
