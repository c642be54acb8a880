/*
 * Prepares the standard streams before run, whose result becomes the exit status.
 */
#include "platform/console.h"
#include "vorlanex/front_end.h"

int main(int argc, char** argv) {
    vorlanex::prepare_standard_streams();
    return vorlanex::run(argc, argv);
}
