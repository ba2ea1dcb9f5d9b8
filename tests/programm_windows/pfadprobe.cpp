// Haelt __FILE__ fest wie ein assert; ohne_bauspuren.py sucht darin den Baupfad.
extern const char* const pfadprobe_datei;
const char* const pfadprobe_datei = __FILE__;
