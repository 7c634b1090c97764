/* Preloaded into the capture tests of the sanitizer builds: no library is ever unloaded. SANE
   unloads its scanner backends (and the libraries they brought) at its end, and LeakSanitizer
   could then not say whose blocks those were; with every library kept, each block it reports
   names its library and the suppressions (lsan.supp) can name it too. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
