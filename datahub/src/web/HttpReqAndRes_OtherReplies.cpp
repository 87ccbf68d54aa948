// Replies of reports, of the update information and of group head uploads.

#include "DataIntActGlobalSignal.h"
#include "HttpReqAndRes.h"
#include "JsonReading.h"
#include "QUpdateManger.h"
#include "WebReplySupport.h"

using namespace datahub::web::detail;

// Reports the outcome of a report through one signal. The state and type lie inside "result",
// while the code and error text lie at the top level of the reply.
void HttpReqAndRes::AnalyseReportInfoRes(QString text)
{
    const QJsonValue root = parseReply(text);
    const QJsonValue result = member(root, "result");
    const int state = readInt(member(result, "sta"));
    const int type = readInt(member(result, "type"));
    const int code = readInt(member(root, "resultcode"));
    const QString message = readText(member(root, "errormsg"));
    // Any other type, a missing one included (it reads as 0), ends without a notice.
    if (type != 1) {
        return;
    }
    // Success needs both the inner state 1 and the outer code 200. If either differs, the server's
    // own message is shown, which is empty when the field is missing.
    DataIntActGlobalSignal::instance()->UpdateReportInfo(
        state == 1 && code == 200 ? QStringLiteral("举报信息提交成功，请等待工作人员处理")
                                  : message);
}

void HttpReqAndRes::AnalyseUpdateInfoRes(QString text)
{
    const QJsonValue root = parseReply(text);
    // toInt32 is more lenient than readInt: the text "200.0" counts as 200 here, while readInt
    // would give 0.
    if (toInt32(member(root, "status")) != 200) {
        readText(member(root, "errormsg"));
        return;
    }
    const QJsonValue res = member(root, "res");
    const auto text_ = [&res](const char* key) { return readText(member(res, key)); };
    UpdateInfoDef info;
    info.m_bResult = text_("result") == QLatin1String("ok");
    info.m_strVersion = text_("version");
    info.m_strVersionNote = text_("version_note");
    info.m_strMinVersion = text_("min_version");
    info.m_strUpdateMetaFile = text_("update_meta_file");
    // Values beyond 16 bits wrap around: 65537 gives 1.
    info.m_nDevice = toUInt16(member(res, "device"));
    info.m_strProduct = text_("product");
    info.m_strUpdateType = text_("update_type");
    // An update counts as mandatory unless the reply clearly says otherwise: only the text "false"
    // or a JSON false clears the flag, and a missing field leaves it set.
    info.m_bMandatory = text_("mandatory") != QLatin1String("false");
    info.m_strClientVersion = text_("client_version");
    info.m_bInstall = text_("update_file_type") == QLatin1String("install");
    info.m_strInstallFile = text_("install_file");

    QUpdateManger* const owner = QUpdateManger::instance();
    if (!owner) {
        return; // released: the reply is not kept
    }
    // The whole structure is built first and assigned in one step under the lock, then announced,
    // so that listeners read the complete new information.
    writeLocked([&]() { owner->m_updateInfo = info; });
    DataIntActGlobalSignal::instance()->UpdateUpdateInfo();
}

void HttpReqAndRes::AnalyseupdataGroupHeard(QString text)
{
    const QJsonValue rs = member(parseReply(text), "rs");
    const QString small = readText(member(rs, "s"));
    readText(member(rs, "m"));
    readText(member(rs, "l"));
    // The target is told even when the reply names no small picture; the text is then empty.
    if (const std::shared_ptr<WebReplyTarget> target = replyTarget()) {
        target->groupHeadUploaded(small);
    }
}
