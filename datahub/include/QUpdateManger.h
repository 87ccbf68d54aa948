#pragma once

#include "DataHubExport.h"
#include "DataHubRecords.h"
#include "HttpReqAndResManager.h"

#include <QObject>
#include <QString>

#include <memory>

// Asks the web API for the client's update information and uploads crash
// reports and log texts, under the update service account (never under the
// signed-in user).
//
// The update library calls GetUpdateInfo and reads m_updateInfo after
// DataIntActGlobalSignal::UpdateUpdateInfo_signle; it takes
// HttpReqAndRes::replyDataMutex() while it copies the record.
//
// A singleton that owns network access: it lives in the GUI thread (created
// there, or moved there when first asked for elsewhere) and is released
// there.
class DATAHUB_EXPORT QUpdateManger : public QObject
{
    Q_OBJECT

public:
    static QUpdateManger* instance();
    static bool isInstance();
    static void release();

    void GetUpdateInfo();
    void crashLog(QString content);
    void upLog(QString fileName, QString content);

    std::unique_ptr<HttpReqAndResManager> m_pHttpManager;
    UpdateInfoDef m_updateInfo;

private:
    QUpdateManger();
    ~QUpdateManger() override;

    void uploadLog(const QString& fileName, const QString& content);

    static QUpdateManger* m_pUpdateInstance;
};

// The singleton once instance() has run; null after release().
DATAHUB_EXPORT extern QUpdateManger* g_pGlobal_UpdateManger;
