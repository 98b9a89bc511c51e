# fish completion for curveview: its options, the adapters after --adapter, and
# drawings (.C, .B or .Q and two digits), name-lists (.FIL) and folders.

# Folders, and the files the token begins that end as `pattern` says, in any case.
function __curveview_files -a pattern
    set -l token (commandline -ct)
    for f in $token*
        if test -d $f
            printf '%s/\n' $f
        else if test -n "$pattern"; and string match -qri -- $pattern $f
            echo $f
        end
    end
end

complete -c curveview -f -a '(__curveview_files "\.([cbq][0-9][0-9]|fil)\$")'
complete -c curveview -l adapter -x -d "The emulated PC's graphics adapter" -a 'cga mcga ega ega64 egamono hercules vga pc3270'
complete -c curveview -l window -d 'Show the PC in a window; fail if none can be opened'
complete -c curveview -l terminal -d 'Show the PC in this terminal'
complete -c curveview -s h -l help -d 'Show the help and end'
complete -c curveview -l version -d 'Show the version and end'
