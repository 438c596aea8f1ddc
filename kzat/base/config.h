// The run's settings: one home for what start-up learns and the rest of
// kzat reads. Start-up fills it from the command line; the devices, the
// font loaders and the typesetter read it; the driver and the fatal path
// raise the exit status in it. Nothing here reads the command line itself.
//
// root_dir(): the folder of the executable, with a trailing "/" (found on
//   first use, so code that runs without start-up, the unit tests, finds the
//   data folders beside its own executable too).
// set_root_dir(dir): another root folder ("" finds the executable's again).
// font_path(name) / exe_path(name): name inside the font/ and exe/ folders.
// env_get(name): the variable's value, "" when unset.
// out_file_name() / set_out_file_name(name): the name given by /OUT=, "" none.
// script_file_name(): the script's name as the run uses it.
// picture_dpi() / set_picture_dpi(n): the PNG resolution, dots per inch (150).
// picture_transparent() / set_picture_transparent(on): a PNG without its
//   white background.
// thin_wanted(by_default) / set_thin_requested(on): whether a device thins
//   graph curves to its resolution: as --thin (on) or --no-thin (off) said,
//   the last one given winning; by_default, the device's own choice, when
//   neither was given.
// set_exit_status(status) / exit_status(): the status the run ends with; a
//   smaller status never lowers it (0 finished without a message, 1 a
//   message about the script, fatal or a picture not written, 2 stopped by
//   the user or a usage error). exit_status_reset(): back to 0, for the next
//   run of a process that runs more than one.
// line_marks() / set_line_marks(on): the SVG device lists, beside the picture
//   (NAME.lines), the script line that drew each element it paints (the
//   preview's marks); off unless the preview asks.
#pragma once
#include <string>

const std::string &root_dir();
void set_root_dir(const std::string &dir);
std::string font_path(const std::string &name);
std::string exe_path(const std::string &name);
std::string env_get(const char *name);

const std::string &out_file_name();
void set_out_file_name(const std::string &name);
const std::string &script_file_name();
double picture_dpi();
void set_picture_dpi(double dpi);
bool picture_transparent();
void set_picture_transparent(bool on);
bool thin_wanted(bool by_default);
void set_thin_requested(bool on);

void set_exit_status(int status);
int exit_status();
void exit_status_reset();
bool line_marks();
void set_line_marks(bool on);
