# fish completion for curveview-png: its options, folders after --output, PNG
# pictures after --sheet, and drawings (.C, .B or .Q and two digits), name-lists
# (.FIL) and folders.

# __curveview_files is in vendor_functions.d, shared with the other programs.
complete -c curveview-png -f -a '(__curveview_files "\.([cbq][0-9][0-9]|fil)\$")'
complete -c curveview-png -s o -l output -x -d 'Write the pictures into this folder' -a '(__curveview_files "")'
complete -c curveview-png -s r -l recursive -d 'A folder stands also for the drawings of its subfolders'
complete -c curveview-png -l files-from -r -d 'The names in this file as well (- for standard input)'
complete -c curveview-png -s 0 -l null -d 'The names of --files-from end with a NUL'
complete -c curveview-png -s j -l jobs -x -d 'So many drawings at a time'
complete -c curveview-png -l format -x -d 'The form of --info' -a 'text csv jsonl'
complete -c curveview-png -l sheet -x -d 'One picture of all the drawings in a grid' -a '(__curveview_files "\.png\$")'
complete -c curveview-png -l columns -x -d 'Tiles in a row of the sheet'
complete -c curveview-png -l tile -x -d "A tile's width in pixels"
complete -c curveview-png -l size -x -d 'One thumbnail of a drawing, its longer side so many pixels'
complete -c curveview-png -l driver -x -d "The drawing's driver, for a name that does not say it"
complete -c curveview-png -l mode -x -d "The drawing's mode, for a name that does not say it"
complete -c curveview-png -l raw -d 'One PNG pixel per drawing pixel'
complete -c curveview-png -s f -l force -d 'Overwrite existing pictures'
complete -c curveview-png -l info -d "Print each file's size and layout; write nothing"
complete -c curveview-png -s h -l help -d 'Show the help'
complete -c curveview-png -l version -d 'Show the version'
