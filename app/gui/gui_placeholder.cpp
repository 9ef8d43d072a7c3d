// The GUI library's sources live in the gui/ folders of each subsystem.
