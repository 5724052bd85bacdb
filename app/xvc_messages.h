// What the window says about the XVC network cable: the text of panel 2 once it is
// connected, and the box for each way it can fail.
#pragma once

#include <QString>
#include <string>

#include "jtag/xvc_cable.h"

// "HOST:PORT", with an IPv6 host in brackets.
QString XvcAddressText(const std::string& host, std::uint16_t port);
// Panel 2 once the cable is connected, where the printer port's text would stand.
QString XvcConnectedText(const QString& address);
// The box for a failed cable: what failed, what to check, and the system's reason.
QString XvcFailureText(XvcFailure failure, const QString& address, const std::string& why);
// Panel 2 after the cable failed.
QString XvcFailedPanelText(const QString& address);
