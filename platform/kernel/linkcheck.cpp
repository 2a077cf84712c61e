// Built with every object of the kernel (and its X11 seam) and nothing else:
// a kernel object that calls up into the frames, controls, menus, dialogs or
// shell fails to link here. The program is never run.
int main() { return 0; }
