#pragma once

#include <QString>

#include <functional>

// The long operations the wait dialog runs. By default each calls the hub;
// a test may put its own functions in.
struct UploadOperations
{
    std::function<int()> uploadVideo;
    std::function<int()> downloadVersion;
    std::function<QString()> printTestpage;
    std::function<QString()> printResult;
    std::function<int()> checkVersion;
    std::function<QString()> sendReport;
    std::function<QString(QString)> sendVideoReport;

    static UploadOperations hub();
};

// The table UploadDlg calls.
UploadOperations& uploadOperations();
