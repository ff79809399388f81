#pragma once
// A byte link that stops, as Escape does, at one byte of what is sent through it: the
// byte numbered cutAt (from 0, counted in sent) fails and the link stays stopped until
// ClearStop, the user's next command.
#include "kelvo/target/PioLink.h"

class CCutLink : public CPioLink {
public:
    int cutAt = -1;
    int sent = 0;
    int SendByte(int data, int useTimeout) override {
        if (sent++ == cutAt) {
            AskStop();
            return 0;
        }
        return CPioLink::SendByte(data, useTimeout);
    }
};
