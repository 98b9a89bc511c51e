# fish completion for curveview: its options, the adapters after --adapter, and
# drawings (.C, .B or .Q and two digits), name-lists (.FIL) and folders.

# __curveview_files is in vendor_functions.d, shared with the other programs.
complete -c curveview -f -a '(__curveview_files "\.([cbq][0-9][0-9]|fil)\$")'
complete -c curveview -l adapter -x -d "The emulated PC's graphics adapter" -a 'cga mcga ega ega64 egamono hercules vga pc3270'
complete -c curveview -l window -d 'Show the PC in a window; fail if none can be opened'
complete -c curveview -l terminal -d 'Show the PC in this terminal'
complete -c curveview -s h -l help -d 'Show the help and end'
complete -c curveview -l version -d 'Show the version and end'
