#include "app/xvc_messages.h"

QString XvcAddressText(const std::string& host, std::uint16_t port) {
    const QString name = QString::fromStdString(host);
    const QString shown = name.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(name) : name;
    return QStringLiteral("%1:%2").arg(shown).arg(port);
}

QString XvcConnectedText(const QString& address) {
    return QStringLiteral("XVCケーブル %1 に接続しました").arg(address);
}

QString XvcFailedPanelText(const QString& address) {
    return QStringLiteral("XVCケーブル %1 と通信できません").arg(address);
}

QString XvcFailureText(XvcFailure failure, const QString& address, const std::string& why) {
    QString text;
    switch (failure) {
        case XvcFailure::None:
        case XvcFailure::Unreachable:
            text = QStringLiteral(
                "XVCサーバ %1 に接続できません。サーバが起動しているか、"
                "ホスト名とポート番号を確認してください");
            break;
        case XvcFailure::Timeout:
            text = QStringLiteral(
                "XVCサーバ %1 から応答がありません。サーバとJTAGケーブル、"
                "ネットワークを確認してください");
            break;
        case XvcFailure::Stalled:
            text = QStringLiteral(
                "XVCサーバ %1 との通信が途中で止まりました。サーバとJTAGケーブル、"
                "ネットワークを確認してください");
            break;
        case XvcFailure::Closed:
            text = QStringLiteral(
                "XVCサーバ %1 が接続を切断しました。サーバが動作しているか、"
                "ほかのプログラムが接続していないかを確認してください");
            break;
        case XvcFailure::Malformed:
            text = QStringLiteral(
                "XVCサーバ %1 の応答が正しくありません。"
                "XVC 1.0のサーバかどうかを確認してください");
            break;
        case XvcFailure::VectorTooSmall:
            text = QStringLiteral(
                "XVCサーバ %1 のベクタ長が小さすぎます。"
                "サーバの設定を確認してください");
            break;
        case XvcFailure::TckTooFast:
            text = QStringLiteral("XVCサーバ %1 のTCKが速すぎます。FPGAの回路が動作するTCKは") +
                   QString::number(1000.0 / XvcMinTckPeriodNs, 'f', 1) +
                   QStringLiteral(" MHzまでです。サーバのTCK周波数の設定を確認してください");
            break;
        case XvcFailure::Interrupted:
            text = QStringLiteral("XVCサーバ %1 との通信を中断しました");
            break;
    }
    return text.arg(address) + QStringLiteral("\n(%1)").arg(QString::fromStdString(why));
}
