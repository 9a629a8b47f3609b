// write-default-css FILE: writes the default CSS lines to FILE as the window
// writes a new CSS file (UTF-8, every line ended by CR LF), so the shipped copy
// and the built-in lines agree.

#include "generate/HtmlFrame.h"

#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write-default-css FILE\n", stderr);
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& line : velloran::generate::DefaultCssLines())
            file.write(line.toUtf8() + "\r\n");
        if (file.commit()) return 0;
    }
    std::fprintf(stderr, "write-default-css: %s: %s\n", argv[1],
                 file.errorString().toLocal8Bit().constData());
    return 1;
}
