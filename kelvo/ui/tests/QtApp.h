#pragma once
// The one QApplication of the test program, made on first use.
class QApplication;
QApplication& TestApp();
