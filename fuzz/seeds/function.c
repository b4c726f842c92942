// A function with a body, a comment and a string that holds braces.
int main(int argc, char** argv) {
    /* block
       comment { */
    const char* s = "{ ; }";
    if (argc > 1) {
        return 1;
    } else
        return 0;
}
