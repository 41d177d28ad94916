#include "app/main_window.h"
#include "join/word_procedures.h"
#include "platform/qt/qt_platform.h"
#include "word/document_engine_factory.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvello"));
    QApplication::setOrganizationName(QStringLiteral("Veltrane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tarvello/tarvello.png")));

    tarvello::qt::QtPlatform platform;
    // The word processor of the Word route copies to and pastes from the desktop's clipboard.
    tarvello::word::DocumentEngineFactory wordProcessor(platform.Get().clipboard);
    tarvello::Form1* mainWindow = nullptr;
    tarvello::join::WordProcedures word(wordProcessor, [&mainWindow] {
        if (mainWindow != nullptr) {
            mainWindow->SetPointer(tarvello::platform::MousePointer::Busy);
        }
    });
    tarvello::Form1 form1(platform.Get(), word);
    mainWindow = &form1;
    form1.Form_Load();
    form1.show();
    return QApplication::exec();
}
