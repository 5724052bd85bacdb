/*
 * Turns the core's cable texts into QStrings for the window; an address is HOST:PORT with a
 * colon-holding host bracketed, e.g. "::1" and 2542 give "[::1]:2542".
 */
#include "app/xvc_messages.h"

#include "texts/texts.h"

QString XvcAddressText(const std::string& host, std::uint16_t port) {
    const QString name = QString::fromStdString(host);
    const QString shown = name.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(name) : name;
    return QStringLiteral("%1:%2").arg(shown).arg(port);
}

QString XvcConnectedText(const QString& address) {
    return QString::fromStdString(Fill(Japanese(Text::XvcConnected), address.toStdString()));
}

QString XvcFailedPanelText(const QString& address) {
    return QString::fromStdString(Fill(Japanese(Text::XvcNoCommunication), address.toStdString()));
}

QString XvcFailureText(XvcFailure failure, const QString& address, const std::string& why) {
    // The :: calls the core's XvcFailureText, not this overload again.
    return QString::fromStdString(::XvcFailureText(failure, address.toStdString(), why));
}
