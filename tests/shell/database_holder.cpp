// Stands in for another program that holds an SQLite database with changes it has not saved yet:
// it begins a write to the database named by its argument, so that the write lock stays with it,
// says "holding" on standard output, and lets go without saving once its standard input ends,
// saying "let go".

#include <QCoreApplication>
#include <exception>
#include <iostream>
#include <string>

#include "register_log/sqlite_connection.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: database_holder DATABASE" << std::endl;
        return 2;
    }
    try {
        tarvic::sqlite_connection db(QString::fromLocal8Bit(argv[1]));
        db.run("BEGIN IMMEDIATE");
        db.run("CREATE TABLE unsaved (x TEXT)");
        std::cout << "holding" << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
        }
        db.run("ROLLBACK");
        std::cout << "let go" << std::endl;
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << std::endl;
        return 1;
    }
}
