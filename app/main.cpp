// Entry point of the game.
#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::fprintf(stderr, "tolva-jigsaw: the play table is not built yet\n");
    return 1;
}
