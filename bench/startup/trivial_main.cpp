// The yardstick of vesko-game's start-up: a program that does nothing, linked with the
// libraries a headless run of the game maps, so that what it costs to start is the
// dynamic loader's and the C++ runtime's share alone. bench/startup/run.sh times both.

int main() {
    return 0;
}
